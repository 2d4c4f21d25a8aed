// The scenery animators: turning, following, the door's two halves, the lamp's flicker rhythm
// and the empty group that removes itself.
#include <gtest/gtest.h>

#include "combat/PlayerHealth.h"
#include "game/GameTypes.h"
#include "platform/app/App.h"
#include "platform/core/Engine.h"
#include "platform/core/Entity.h"
#include "platform/render/Light.h"
#include "platform/render/Material.h"
#include "platform/render/MeshFilter.h"
#include "platform/render/MeshRenderer.h"
#include "scenery/ConstantRotator.h"
#include "scenery/DoorAnimator.h"
#include "scenery/EmptyParentCleaner.h"
#include "scenery/FloatTween.h"
#include "scenery/LightFlicker.h"
#include "scenery/MapSpriteRotator.h"
#include "scenery/PlayerYawFollower.h"
#include "scenery/Rotator.h"
#include "scenery/RotationFollower.h"
#include "support/World.h"

namespace gw::testing {
namespace {

class Scenery : public ::testing::Test {
 protected:
  void SetUp() override {
    RegisterPlatformTypes();
    RegisterGameTypes();
  }
  World world;
};

// Measures the straight-line distance, so tol bounds the whole offset and not each axis by itself.
// Only a is printed on failure.
void ExpectNear(Vec3 a, Vec3 b, float tol, const char* what) {
  EXPECT_NEAR(glm::distance(a, b), 0.0f, tol) << what << ": (" << a.x << ", " << a.y << ", " << a.z << ")";
}

TEST_F(Scenery, LampSwitchesEveryThirdFrame) {
  Entity* lamp = world.CreateEntity("Lamp");
  Light* light = lamp->AddComponent<Light>();
  // Sixty steps make one second in this world, so 0.05 s is three frames. The switches fall in
  // frames 0, 3, 6 and 9, the first turning the lamp off.
  lamp->AddComponent<LightFlicker>()->time = 0.05f;
  std::vector<bool> on;
  for (int f = 0; f < 10; ++f) {
    world.Step();
    on.push_back(light->enabled());
  }
  // Switched in the first frame, then every third.
  const std::vector<bool> expected{false, false, false, true, true, true, false, false, false, true};
  EXPECT_EQ(on, expected);
}

TEST_F(Scenery, EmptyGroupGoesTheFrameAfterItsLastChild) {
  Entity* group = world.CreateEntity("Group");
  group->AddComponent<EmptyParentCleaner>();
  Entity* child = world.CreateEntity("Barrel", &group->transform());
  // A Ref turns false once its entity is destroyed, so it can still be asked after the group has
  // gone, when a raw pointer would dangle.
  Ref<Entity> held = group;
  // Three frames with a child present show that the cleaner leaves a filled group alone.
  world.Step(3);
  EXPECT_TRUE(held);
  Destroy(child);
  world.Step();  // the child goes at the end of this frame
  EXPECT_TRUE(held);
  world.Step();
  EXPECT_FALSE(held);
}

TEST_F(Scenery, YawFollowerStaysLevelOnTheCar) {
  Entity* car = world.CreateEntity("Car");
  car->AddComponent<PlayerHealth>();
  Entity* marker = world.CreateEntity("Marker");
  // The marker is not handed the car and has to find it. PlayerHealth is the only component this
  // test puts on the car.
  marker->AddComponent<PlayerYawFollower>();
  car->transform().SetPosition({5, 2, -3});
  car->transform().SetRotation(math::Euler(20, 35, -15));  // climbing and rolling
  world.Step();
  ExpectNear(marker->transform().position(), {5, 2, -3}, 1e-4f, "on the car");
  Vec3 fwd = marker->transform().forward();
  EXPECT_NEAR(fwd.y, 0, 1e-5f) << "no pitch";
  EXPECT_NEAR(marker->transform().right().y, 0, 1e-5f) << "no roll";
  // DeltaAngle compares around the circle, so equal headings on either side of 0 and 360 degrees
  // still count as close.
  EXPECT_NEAR(math::DeltaAngle(marker->transform().eulerAngles().y, car->transform().eulerAngles().y), 0, 0.01f);
}

TEST_F(Scenery, DoorOpensThenClosesBack) {
  Entity* frame = world.CreateEntity("Door");
  Entity* panel = world.CreateEntity("Panel", &frame->transform());
  auto* door = frame->AddComponent<DoorAnimator>();
  // The component sits on the frame but moves this panel, so the checks below read the panel's
  // local pose.
  door->doorTransform = &panel->transform();
  world.Step();
  door->DoorAnim();
  world.RunSeconds(1.0);
  // Accepts either flag, since the check is that the cycle is still running and not which half it
  // has reached.
  EXPECT_TRUE(door->doorAnim || door->_doorAnim);
  // Open: about 100° about y and 2 m along its own z (turning while it slides, so not straight).
  EXPECT_NEAR(std::fabs(math::DeltaAngle(0, panel->transform().localEulerAngles().y)), 100, 4);
  // Makes 2.2 s in all, enough for both halves to end. Both flags must then be down and the panel
  // back near its starting pose.
  world.RunSeconds(1.2);
  EXPECT_FALSE(door->doorAnim);
  EXPECT_FALSE(door->_doorAnim);
  ExpectNear(panel->transform().localPosition(), Vec3(0), 0.15f, "back in its frame");
  EXPECT_NEAR(math::DeltaAngle(0, panel->transform().localEulerAngles().y), 0, 4);
}

TEST_F(Scenery, RotatorsTurnAtTheirRates) {
  Entity* a = world.CreateEntity("Sign");
  a->AddComponent<Rotator>()->rSpeed = 90;
  Entity* b = world.CreateEntity("Fan");
  b->AddComponent<ConstantRotator>()->speed = Vec3(0, 0, 30);
  world.Step();  // Rotator takes its transform before its first frame
  // Both poses are taken after that first frame, so the 60 steps below span exactly 1 s: 90
  // degrees at rate 90 and 30 degrees at rate 30.
  Quat a0 = a->transform().rotation();
  Quat b0 = b->transform().rotation();
  world.Step(60);
  // Each angle is measured on an axis that the turn sweeps: forward for the sign, which turns
  // about y, and up for the fan, whose forward axis stays put while it turns about z.
  EXPECT_NEAR(math::Angle(a0 * math::kForward, a->transform().forward()), 90, 0.5f);
  EXPECT_NEAR(math::Angle(b0 * math::kUp, b->transform().up()), 30, 0.5f);
  EXPECT_NEAR(a->transform().up().y, 1, 1e-4f) << "the sign turns about its own vertical";
}

TEST_F(Scenery, FollowersCopyRotations) {
  Entity* leader = world.CreateEntity("Leader");
  leader->transform().SetRotation(math::Euler(10, 70, 5));
  Entity* follower = world.CreateEntity("Follower");
  follower->AddComponent<RotationFollower>()->wTransform = &leader->transform();
  Entity* sprite = world.CreateEntity("MapSprite");
  // The starting pitch of 30 and roll of 40 have to vanish: after FixMapSprite(135) only the yaw
  // may remain.
  sprite->transform().SetRotation(math::Euler(30, 0, 40));
  sprite->AddComponent<MapSpriteRotator>()->FixMapSprite(135);
  world.Step(2);
  EXPECT_NEAR(math::Angle(follower->transform().forward(), leader->transform().forward()), 0, 0.01f);
  EXPECT_NEAR(math::Angle(sprite->transform().forward(), math::Euler(0, 135, 0) * math::kForward), 0, 0.01f);
  EXPECT_NEAR(sprite->transform().up().y, 1, 1e-5f);
}

TEST_F(Scenery, FloatTweenBobsAndPulsesRed) {
  Entity* pickup = world.CreateEntity("Pickup");
  pickup->transform().SetPosition({0, 2, 0});
  auto* bob = pickup->AddComponent<FloatTween>();
  bob->MyStart();
  // The rise from 2 to 3 takes about 1 s, so 1.02 s lands just past the top and another second
  // brings it back to 2. The tolerance covers the small overshoot.
  world.RunSeconds(1.02);
  EXPECT_NEAR(pickup->transform().position().y, 3, 0.02f);
  world.RunSeconds(1.0);
  EXPECT_NEAR(pickup->transform().position().y, 2, 0.02f) << "ping-pong: back down";
  Entity* crate = world.CreateEntity("Crate");
  crate->AddComponent<MeshFilter>();
  auto* look = crate->AddComponent<MeshRenderer>();
  crate->AddComponent<FloatTween>()->MyStartR(0.5f);
  // A copy by value, so it keeps the starting colour while the material changes.
  const Color own = look->material()->color();
  world.RunSeconds(0.9);
  EXPECT_EQ(look->material()->color(), own) << "the colour waits 1 s";
  // 0.9 + 1.15 = 2.05 s since the start: 1 s of waiting, then about 1 s for the change, which ends
  // at red 1 and green 0.
  world.RunSeconds(1.15);
  Color c = look->material()->color();
  EXPECT_NEAR(c.r, 1, 0.02f);
  EXPECT_NEAR(c.g, 0, 0.02f);
  EXPECT_NEAR(crate->transform().localPosition().y, 0, 0.05f);
}

}  // namespace
}  // namespace gw::testing
