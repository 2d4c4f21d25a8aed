#include <gtest/gtest.h>

#include "camera/CarCamera.h"
#include "combat/PlayerHealth.h"
#include "platform/core/Entity.h"
#include "platform/physics/PhysicsTypes.h"
#include "platform/physics/Rigidbody.h"
#include "platform/render/Camera.h"
#include "platform/render/RenderTypes.h"
#include "support/World.h"

namespace gw::testing {
namespace {

class CarCameraTest : public ::testing::Test {
 protected:
  void SetUp() override {
    RegisterPlatformPhysicsTypes();
    RegisterPlatformRenderTypes();
    Entity* c = world.CreateEntity("Main Camera");
    c->tag = "MainCamera";
    c->transform().SetPosition({0, 10, -30});
    cam = c->AddComponent<Camera>();
    follow = c->AddComponent<CarCamera>();
  }
  // A car with the player's health component, moving at a constant velocity (no gravity, no drag).
  Rigidbody* MakeCar(Vec3 velocity, float yaw = 0, Vec3 pos = {0, 0.5f, 0}) {
    Entity* car = world.CreateEntity("PlayerCar");
    car->transform().SetPosition(pos);
    car->transform().SetEulerAngles({0, yaw, 0});
    car->AddComponent<PlayerHealth>();
    auto* rb = car->AddComponent<Rigidbody>();
    rb->mass = 1200;
    rb->useGravity = false;
    rb->angularDrag = 0;
    rb->sleepThreshold = 0;
    rb->SetVelocity(velocity);
    return rb;
  }
  float Roll() const {
    float z = follow->transform().eulerAngles().z;
    return z > 180 ? z - 360 : z;
  }
  World world;
  Camera* cam = nullptr;
  CarCamera* follow = nullptr;
};

TEST_F(CarCameraTest, AtStandstillSettlesBehindTheCarAMetreLowAtTheNarrowView) {
  Rigidbody* car = MakeCar(Vec3(0), 30);
  world.RunSeconds(20);
  EXPECT_NEAR(cam->fieldOfView, 50, 1e-4f);
  EXPECT_NEAR(follow->rotationDamping, 0.3f, 1e-5f);
  Vec3 c = follow->transform().position(), p = car->transform().position();
  EXPECT_NEAR(c.y, p.y + follow->height - 1.0f, 0.02f);
  Vec3 flat = Vec3(p.x - c.x, 0, p.z - c.z);
  EXPECT_NEAR(glm::length(flat), follow->distance, 0.02f);
  // Behind: the car's forward points away from the camera, and the camera looks at the car.
  EXPECT_GT(glm::dot(glm::normalize(flat), car->transform().forward()), 0.999f);
  Vec3 aim = p + Vec3(0, follow->heightOffset, 0) - c;
  EXPECT_GT(glm::dot(glm::normalize(aim), follow->transform().forward()), 0.9999f);
}

// Below 4.5 m/s the turning rate and below 6.67 m/s the height still grow with speed: the
// speeds where a changed divisor in either rule shows.
TEST_F(CarCameraTest, TurningRateAndHeightGrowWithSpeed) {
  struct Case {
    float speed;
    float rotationDamping;  // lerp(0, 3, speed × 3 / 15 + 0.1)
    float heightBelow;      // lerp(-1, 0, speed × 3 / 20)
  } cases[] = {{1, 0.9f, -0.85f}, {2, 1.5f, -0.7f}, {3, 2.1f, -0.55f}, {4, 2.7f, -0.4f}, {10, 3, 0}};
  for (const auto& k : cases) {
    Rigidbody* car = MakeCar({0, 0, k.speed});
    world.RunSeconds(10);
    EXPECT_NEAR(follow->rotationDamping, k.rotationDamping, 1e-4f) << k.speed << " m/s";
    float above = follow->transform().position().y - car->transform().position().y;
    EXPECT_NEAR(above, follow->height + k.heightBelow, 0.01f) << k.speed << " m/s";
    DestroyImmediate(&car->entity());
    follow->playerCar = nullptr;
  }
}

TEST_F(CarCameraTest, FieldOfViewWidensWithSpeedUpToFiftyMetresPerSecond) {
  struct Case {
    float speed, fov;
  } cases[] = {{0, 50}, {25, 60}, {50, 70}, {80, 70}, {-25, 60}};
  for (const auto& k : cases) {
    Rigidbody* car = MakeCar({0, 0, k.speed});
    world.Step(2);
    EXPECT_NEAR(cam->fieldOfView, k.fov, 1e-3f) << k.speed;
    DestroyImmediate(&car->entity());
    follow->playerCar = nullptr;
  }
}

TEST_F(CarCameraTest, RollsAgainstTheSlideUpToTenDegrees) {
  struct Case {
    Vec3 localVelocity;
    float roll;
  } cases[] = {{{-5, 0, 0}, 5}, {{5, 0, 0}, -5}, {{-20, 0, 0}, 10}, {{20, 0, 10}, -10}};
  for (const auto& k : cases) {
    // The car faces +x (yaw 90), so its local x is the world's -z.
    Rigidbody* car = MakeCar(math::Euler(0, 90, 0) * k.localVelocity, 90);
    world.RunSeconds(6);
    EXPECT_NEAR(Roll(), k.roll, 0.05f) << k.localVelocity.x;
    DestroyImmediate(&car->entity());
    follow->playerCar = nullptr;
  }
}

TEST_F(CarCameraTest, ReversingFastSwingsRoundOnlyWhenNotForcedForward) {
  Rigidbody* car = MakeCar({0, 0, -5});
  world.RunSeconds(4);
  // Forced forward (the default): still behind the car, which backs toward the camera.
  EXPECT_LT(follow->transform().position().z, car->transform().position().z);
  follow->f = false;
  world.RunSeconds(6);
  // Now in front of it (on the car's +z side), looking back at its nose.
  EXPECT_GT(follow->transform().position().z, car->transform().position().z + 7);
  EXPECT_LT(follow->transform().forward().z, -0.8f);
  EXPECT_NEAR(follow->rotationDamping, 3 * 15.0f / 40.0f, 1e-4f);
  // Slow reversing keeps whatever damping the last rule left.
  car->SetVelocity({0, 0, -1});
  world.Step();
  EXPECT_NEAR(follow->rotationDamping, 3 * 15.0f / 40.0f, 1e-4f);
}

TEST_F(CarCameraTest, LosesTheDestroyedCarAndTakesUpTheNextOne) {
  Vec3 start = follow->transform().position();
  world.RunSeconds(1);  // no car at all: nothing happens, nothing breaks
  EXPECT_EQ(follow->transform().position(), start);
  Rigidbody* car = MakeCar(Vec3(0));
  world.Step();
  EXPECT_EQ(follow->playerCar.get(), &car->transform());
  world.RunSeconds(2);
  Destroy(&car->entity());
  world.Step(2);
  Vec3 stopped = follow->transform().position();
  world.RunSeconds(1);
  EXPECT_EQ(follow->transform().position(), stopped);
  Rigidbody* next = MakeCar(Vec3(0), 0, {50, 0.5f, 50});
  world.Step();
  EXPECT_EQ(follow->playerCar.get(), &next->transform());
  world.Step();
  EXPECT_LT(math::Distance(follow->transform().position(), next->transform().position()),
            math::Distance(stopped, next->transform().position()));
}

TEST_F(CarCameraTest, PresetViewsAndDisabling) {
  MakeCar(Vec3(0));
  follow->entity().SendMessage("PCamera");
  EXPECT_EQ(follow->distance, 9.62f);
  EXPECT_EQ(follow->height, 6.08f);
  EXPECT_EQ(follow->heightOffset, 0.99f);
  follow->entity().SendMessage("CCamera");
  EXPECT_EQ(follow->distance, 8.17f);
  follow->SetEnabled(false);
  Vec3 before = follow->transform().position();
  world.RunSeconds(1);
  EXPECT_EQ(follow->transform().position(), before);
}

}  // namespace
}  // namespace gw::testing
