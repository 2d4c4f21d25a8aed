// The steering law and the anti-lock rule of the drive step.
#include <gtest/gtest.h>

#include <vector>

#include "VehicleFixture.h"

namespace gw {
namespace {

// Each row follows input × 42 / (1 + 0.07 × speed): at 10 m/s that is 42 / 1.7 = 24.71, halved for
// half input and negated for reverse input. The 1000 m/s row gives 42 / 71, about 0.59, so a
// minimum angle slipped into the law would show there.
TEST(Steering, AngleShrinksWithSpeedWithoutFloor) {
  struct Case {
    float speed, input, angle;
  };
  const std::vector<Case> cases = {
      {0, 1, 42},        {5, 1, 31.11f},    {10, 1, 24.71f},  {20, 1, 17.50f},
      {30, 1, 13.55f},   {10, -1, -24.71f}, {10, 0.5f, 12.35f}, {1000, 1, 42.0f / 71},
  };
  testing::BareCar f;
  for (const Case& c : cases)
    EXPECT_NEAR(f.car->SteeringAngle(c.speed, c.input), c.angle, 0.01f) << c.speed << " m/s, input " << c.input;
}

TEST(AntiLock, ReleasesWheelsTurningSlowerThanTheirSideThreshold) {
  struct Case {
    const char* name;
    bool abs;
    float speed, rpm;
    bool left;  // left wheels test against 2 × speed, right wheels against 5 × speed
    bool braked;
  };
  const std::vector<Case> cases = {
      {"left, 15 rpm at 10 m/s: locked", true, 10, 15, true, false},
      {"left, 25 rpm at 10 m/s", true, 10, 25, true, true},
      {"left, exactly at the threshold", true, 10, 20, true, true},
      {"left, spinning backwards counts by size", true, 10, -25, true, true},
      {"right, 40 rpm at 10 m/s: locked", true, 10, 40, false, false},
      {"right, 55 rpm at 10 m/s", true, 10, 55, false, true},
      {"at 0.5 m/s every wheel brakes", true, 0.5f, 0, false, true},
      {"just above 0.5 m/s the rule applies", true, 0.51f, 0, true, false},
      {"anti-lock off", false, 10, 0, false, true},
  };
  for (const Case& c : cases) {
    // The last argument times the speed is the rpm threshold: at 10 m/s it is 20 for left wheels
    // and 50 for right ones. A wheel is released only below it, so exactly 20 still brakes.
    float torque = VehicleController::WheelBrakeTorque(30000, c.abs, c.speed, c.rpm, c.left ? 2.0f : 5.0f);
    // A braked wheel receives a quarter of the 30000 passed in.
    EXPECT_EQ(torque, c.braked ? 7500.0f : 0.0f) << c.name;
  }
}

}  // namespace
}  // namespace gw
