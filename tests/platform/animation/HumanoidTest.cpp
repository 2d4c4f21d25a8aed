/*
 * Drives the humanoid template's animator with the parameters "a" and "d" and checks which state
 * it reaches, how the bones move and how many events arrive. The fixture loads and instantiates
 * the template, then puts a probe on the same entity to count the AAttack and ADamage events. One
 * test reads the controller's clips as data; the other steps the world through walking, striking,
 * a hit and death, each phase starting from the state the last one left.
 */
#include <gtest/gtest.h>

#include "platform/animation/AnimationTypes.h"
#include "platform/animation/Animator.h"
#include "platform/core/Entity.h"
#include "platform/core/Log.h"
#include "platform/core/Scene.h"
#include "platform/core/Time.h"
#include "platform/data/Assets.h"
#include "platform/data/SceneLoader.h"
#include "platform/render/RenderTypes.h"
#include "support/World.h"

namespace gw {

// Stands in for the enemy's relay: counts the two events the enemies rely on.
class HumanoidRelayProbe final : public Component {
  GW_COMPONENT(HumanoidRelayProbe, Component)
  int attacks = 0;
  // Both counters run for the whole test and are not reset, so an expected value is the total so
  // far.
  int damages = 0;
  void AAttack() { ++attacks; }
  void ADamage() { ++damages; }
  static void Reflect(TypeBuilder<HumanoidRelayProbe>& t) {
    // The strings must match the event names in the clips, since those are what the animation
    // raises.
    t.Method<&HumanoidRelayProbe::AAttack>("AAttack").Method<&HumanoidRelayProbe::ADamage>("ADamage");
  }
};
GW_REGISTER(HumanoidRelayProbe)

namespace {

class HumanoidTest : public ::testing::Test {
 protected:
  // The types are registered before the template is loaded, because its data refers to components
  // by type.
  void SetUp() override {
    RegisterPlatformAnimationTypes();
    RegisterPlatformRenderTypes();
    RegisterTypes<HumanoidRelayProbe>();
    Entity* templ = SceneLoader::LoadTemplateFile(
        world.scene(), world.engine().assets().sourceDir() + "/templates/HumanoidModel.json");
    model = world.scene().Instantiate(*templ, Vec3(0), math::Identity());
    probe = model->AddComponent<HumanoidRelayProbe>();
    animator = model->GetComponent<Animator>();
  }
  testing::World world;
  LogCapture log;
  Entity* model = nullptr;
  HumanoidRelayProbe* probe = nullptr;
  Animator* animator = nullptr;
};

TEST_F(HumanoidTest, ControllerHasTheEnemyStatesAndEvents) {
  auto c = world.engine().assets().Load<AnimatorController>("Humanoid");
  for (const char* s : {"Idle", "Walk", "Attack", "Hit", "Dead"}) EXPECT_GE(c->FindState(s), 0) << s;
  const AnimationClip& attack = c->clips[static_cast<std::size_t>(c->FindClip("Attack"))];
  const AnimationClip& hit = c->clips[static_cast<std::size_t>(c->FindClip("Hit"))];
  ASSERT_EQ(attack.events.size(), 1u);
  EXPECT_EQ(attack.events[0].name, "AAttack");
  EXPECT_TRUE(attack.loop) << "one strike per loop while \"a\" stays 3";
  ASSERT_EQ(hit.events.size(), 1u);
  EXPECT_EQ(hit.events[0].name, "ADamage");
  EXPECT_FLOAT_EQ(hit.events[0].time, hit.duration) << "raised at the end of the reaction";
}

TEST_F(HumanoidTest, BoxFigureWalksStrikesFlinchesAndFalls) {
  ASSERT_NE(animator, nullptr);
  Transform* hips = model->transform().Find("Hips");
  Transform* leftLeg = model->transform().Find("Hips/LeftLeg");
  ASSERT_NE(hips, nullptr);
  ASSERT_NE(leftLeg, nullptr);

  animator->SetInteger("a", 2);
  world.Step(2);
  EXPECT_TRUE(animator->IsInState("Walk"));
  float swing = 0;
  // Keeps the largest tilt of the leg's up axis over 60 frames, since a single sample could fall
  // where the leg is upright.
  for (int i = 0; i < 60; ++i) {
    world.Step();
    swing = std::max(swing, math::Angle(leftLeg->localRotation() * math::kUp, math::kUp));
  }
  EXPECT_GT(swing, 20.0f) << "the legs swing";

  animator->SetInteger("a", 3);
  // One strike per loop gives three in this time; the extra 0.05 s keeps the check off the exact
  // edge.
  world.RunSeconds(3.05);
  EXPECT_EQ(probe->attacks, 3);

  // "a" is still 3, so the figure returns to Attack by itself once the reaction ends.
  animator->SetTrigger("d");
  world.RunSeconds(1.0);
  EXPECT_EQ(probe->damages, 1);
  EXPECT_TRUE(animator->IsInState("Attack")) << "back to the attack \"a\" asks for";

  animator->SetInteger("a", 5);
  world.RunSeconds(2.0);
  EXPECT_TRUE(animator->IsInState("Dead"));
  EXPECT_LT(hips->position().y, 0.3f) << "lying on the ground";
  EXPECT_EQ(log.ErrorCount(), 0) << "every joint the clips name exists in the model";
}

}  // namespace
}  // namespace gw
