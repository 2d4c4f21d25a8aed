// The drive step's per-wheel rules on the real physics: the Car template on the test ground,
// each rule checked in the steps where getting it wrong would change what the wheels get. The
// drive step reads each wheel's speed as the previous physics step left it, so the checks do
// too.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdio>

#include "VehicleFixture.h"
#include "platform/core/Entity.h"
#include "platform/input/ScriptedInput.h"
#include "platform/physics/Rigidbody.h"
#include "platform/physics/WheelCollider.h"
#include "vehicle/KeyboardCarInput.h"

namespace gw {
namespace {

using testing::TestGround;
using vehicle::AxleInfo;
using vehicle::WheelInfo;

constexpr float kRpmToRadPerSec = 0.10472f;

void Settle(TestGround& g) {
  KeyboardCarInput::x = 0;
  KeyboardCarInput::y = 0;
  g.world.RunSeconds(1.0);
}

// The car's four wheels in axle order, left before right, with the rpm each had before the
// physics step that last ran.
struct Wheels {
  explicit Wheels(VehicleController& car) {
    for (AxleInfo& axle : car.axleInfos) {
      info[n] = &axle.leftWheel;
      left[n++] = true;
      info[n] = &axle.rightWheel;
      left[n++] = false;
    }
    Remember();
  }
  void Remember() {
    for (int i = 0; i < n; ++i) rpm[i] = info[i]->collider->rpm();
  }
  std::array<WheelInfo*, 4> info{};
  std::array<bool, 4> left{};
  std::array<float, 4> rpm{};
  int n = 0;
};

// Braking hard from 30 m/s, a released wheel spins up again within a step to about 100 rpm:
// between 2 and 5 × the car's speed, where the left and right anti-lock thresholds disagree.
TEST(DriveRules, AntiLockTestsLeftWheelsAgainstTwiceTheSpeedAndRightWheelsAgainstFiveTimes) {
  TestGround g;
  Settle(g);
  auto* body = g.car->GetComponent<Rigidbody>();
  body->SetVelocity(g.car->transform().forward() * 30.0f);
  g.world.RunSeconds(1.0);  // the tyres spin the wheels up to the road
  body->SetVelocity(g.car->transform().forward() * 30.0f);
  g.StepPhysics();
  Wheels w(*g.car);
  ScriptedInput::PressKey(KeyCode::B);
  int decisive = 0, steps = 0;
  for (; steps < 400 && g.car->speed > 0.6f; ++steps) {
    g.StepPhysics();
    ASSERT_TRUE(g.car->brake);
    float v = g.car->speed;
    for (int i = 0; i < w.n; ++i) {
      float rpm = std::abs(w.rpm[i]);
      float factor = w.left[i] ? 2.0f : 5.0f;
      bool braked = !(v > 0.5f && rpm < factor * v);
      if (rpm >= 2.0f * v && rpm < 5.0f * v) ++decisive;
      float expected = braked ? g.car->maxBrakeTorque * 0.25f : 0.0f;
      ASSERT_EQ(w.info[i]->brakeTorque, expected)
          << "wheel " << i << (w.left[i] ? " (left)" : " (right)") << " at " << rpm << " rpm, " << v << " m/s";
      ASSERT_EQ(w.info[i]->collider->brakeTorque, expected);
    }
    w.Remember();
  }
  ScriptedInput::ReleaseAll();
  std::printf("  figure anti-lock: wheel-steps between 2 and 5 x speed %d of %d\n", decisive, steps * w.n);
  EXPECT_GT(decisive, 0) << "no step where the side of the wheel decided";
}

// Circling at full lock and full throttle the two wheels of an axle turn at different speeds
// (the inner one runs a shorter path, but spins more easily); the slower one takes the larger
// share of the axle's torque: right = T × |left rpm| / (|left rpm| + |right rpm|).
TEST(DriveRules, AllWheelDriveGivesTheSlowerWheelOfAnAxleTheLargerShare) {
  TestGround g;
  Settle(g);
  ASSERT_TRUE(g.car->awd);
  KeyboardCarInput::x = 1;
  KeyboardCarInput::y = 1;
  g.world.RunSeconds(4);
  Wheels w(*g.car);
  int checked = 0;
  for (int step = 0; step < 100; ++step) {
    g.StepPhysics();
    for (int a = 0; a < 2; ++a) {
      const AxleInfo& axle = g.car->axleInfos[static_cast<std::size_t>(a)];
      float l = std::abs(w.rpm[2 * a]), r = std::abs(w.rpm[2 * a + 1]);
      if (axle.leftWheel.slip || axle.rightWheel.slip || l < 1 || r < 1 || axle.torque == 0) continue;
      EXPECT_NEAR(axle.rightWheel.torque, axle.torque * l / (l + r), std::abs(axle.torque) * 1e-4f) << "axle " << a;
      EXPECT_NEAR(axle.leftWheel.torque, axle.torque * r / (l + r), std::abs(axle.torque) * 1e-4f) << "axle " << a;
      if (std::abs(l - r) < 0.02f * (l + r)) continue;
      EXPECT_EQ(std::abs(axle.rightWheel.torque) > std::abs(axle.leftWheel.torque), r < l) << "axle " << a;
      ++checked;
    }
    w.Remember();
  }
  EXPECT_GT(checked, 50);
  KeyboardCarInput::x = 0;
  KeyboardCarInput::y = 0;
}

// The models take the colliders' poses every step: suspension travel, steer and spin. Compared
// in the car's frame, where the physics step that follows the drive step leaves them.
TEST(DriveRules, WheelModelsFollowTheirColliders) {
  TestGround g;
  Settle(g);
  KeyboardCarInput::x = 1;
  KeyboardCarInput::y = 1;
  g.world.RunSeconds(3);
  Wheels w(*g.car);
  Transform& root = g.car->transform();
  std::array<Vec3, 4> position;
  std::array<Quat, 4> rotation;
  for (int step = 0; step < 5; ++step) {
    for (int i = 0; i < w.n; ++i) {
      Vec3 p;
      Quat q;
      w.info[i]->collider->GetWorldPose(p, q);
      position[i] = root.InverseTransformPoint(p);
      rotation[i] = glm::conjugate(root.rotation()) * q;
    }
    g.StepPhysics();
    for (int i = 0; i < w.n; ++i) {
      Transform& model = *w.info[i]->visual;
      Vec3 p = root.InverseTransformPoint(model.position());
      Quat q = glm::conjugate(root.rotation()) * model.rotation();
      EXPECT_LT(math::Distance(p, position[i]), 1e-3f) << "wheel " << i;
      // Only the steer may have moved on: it follows this step's speed.
      EXPECT_GT(std::abs(glm::dot(q, rotation[i])), std::cos(0.5f * 0.5f * math::kDeg2Rad)) << "wheel " << i;
    }
  }
  // And the front models are steered, not left as the template placed them.
  for (int i = 0; i < 2; ++i) {
    Quat q = glm::conjugate(root.rotation()) * w.info[i]->visual->rotation();
    EXPECT_LT(std::abs(glm::dot(q, math::Identity())), std::cos(0.5f * 5.0f * math::kDeg2Rad)) << "wheel " << i;
  }
  KeyboardCarInput::x = 0;
  KeyboardCarInput::y = 0;
}

// On a slippery road full throttle spins the wheels: a wheel whose surface runs faster than
// 1.5 × the car's speed + 3 m/s gets no drive, and one below it does.
TEST(DriveRules, AWheelSpinningPastOneAndAHalfTimesTheSpeedPlusThreeLosesItsDrive) {
  TestGround g;
  Settle(g);
  Wheels w(*g.car);
  for (int i = 0; i < w.n; ++i) w.info[i]->collider->forwardFriction.stiffness = 0.15f;
  KeyboardCarInput::y = 1;
  w.Remember();
  int decisive = 0, slipping = 0;
  for (int step = 0; step < 400; ++step) {
    g.StepPhysics();
    float v = g.car->speed;
    for (int i = 0; i < w.n; ++i) {
      float surface = std::abs(w.info[i]->collider->radius * w.rpm[i] * kRpmToRadPerSec);
      bool slip = surface > 1.5f * v + 3.0f;
      if (slip && surface <= 2.5f * v + 3.0f) ++decisive;
      slipping += slip;
      ASSERT_EQ(w.info[i]->slip, slip) << "wheel " << i << " at " << surface << " m/s, car at " << v;
      if (slip) {
        ASSERT_EQ(w.info[i]->torque, 0);
      }
    }
    w.Remember();
  }
  std::printf("  figure slip: wheel-steps slipping %d, of them below 2.5 x speed + 3: %d; speed %.2f\n",
              slipping, decisive, g.car->speed);
  EXPECT_GT(decisive, 20);
  KeyboardCarInput::y = 0;
}

// Throttle against the motion brakes only above 0.2 m/s: from rest the car drives off either
// way without the brake, whichever way the settling left it creeping.
TEST(DriveRules, NoBrakeRequestAtOrBelowAFifthOfAMetrePerSecond) {
  for (float y : {1.0f, -1.0f}) {
    SCOPED_TRACE(y > 0 ? "forward" : "backward");
    TestGround g;
    Settle(g);
    ASSERT_LT(g.car->speed, 0.05f);
    KeyboardCarInput::y = y;
    int atCrawl = 0;
    for (int step = 0; step < 150; ++step) {
      g.StepPhysics();
      if (g.car->speed > 0.2f) continue;
      ++atCrawl;
      ASSERT_FALSE(g.car->brake) << "step " << step << " at " << g.car->velocity << " m/s";
    }
    EXPECT_GT(atCrawl, 0);
    EXPECT_GT(g.car->speed, 1.0f) << "drove off";
    KeyboardCarInput::y = 0;
  }
}

// While the gearbox changes gear the engine drops to idle (plus what free revving adds), also
// when the wheels would turn it much faster.
TEST(DriveRules, EngineDropsToIdleDuringAGearChange) {
  TestGround g;
  Settle(g);
  KeyboardCarInput::y = 1;
  int shiftingAtSpeed = 0;
  g.RunUntil(20, [&] {
    const auto& gearbox = g.car->transmission;
    if (gearbox.isShifting && gearbox.gear >= 3) {
      ++shiftingAtSpeed;
      // The engine ran before this step measured the speed: it saw the previous step's.
      float seen = g.car->previousSpeed;
      float freeRevving = 2000.0f / (seen * seen + 2.0f);
      EXPECT_LE(g.car->engine.currentRpm, g.car->engine.minRpm + freeRevving + 0.01f)
          << "gear " << gearbox.gear << " at " << g.car->speed << " m/s, wheels turn the engine at "
          << gearbox.toEngineRpm << " rpm";
      EXPECT_GT(std::abs(gearbox.toEngineRpm), 1000) << "the wheels would turn it faster";
    }
    return gearbox.gear == 5;
  });
  EXPECT_GT(shiftingAtSpeed, 10);
  KeyboardCarInput::y = 0;
}

}  // namespace
}  // namespace gw
