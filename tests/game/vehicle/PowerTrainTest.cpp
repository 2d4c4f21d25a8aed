// Gearbox, engine, turbo and the torque split, stepped by hand on a bare controller.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <vector>

#include "VehicleFixture.h"
#include "platform/physics/WheelCollider.h"

namespace gw {
namespace {

using testing::BareCar;

// ---- torque split ---------------------------------------------------------------------------

struct SplitCase {
  const char* name;
  // Held as char because std::vector<bool> packs its elements and cannot be viewed as an array of
  // bool; the test copies them into a real one.
  std::vector<char> enabled;
  std::vector<float> rpms;
  std::vector<float> expected;  // fractions of the torque
};

// An enabled entry gets (sum - own rpm) / (sum × (n - 1)), with n the number of enabled entries.
// For 100, 100 and 200 the sum is 400, so the slow ones get 300 / 800 = 0.375 and the fast one 200
// / 800 = 0.25. The shares add up to one. With a single enabled entry the formula would divide by
// zero, so that case has its own row.
TEST(TorqueSplit, SharesTowardTheSlowerEntries) {
  const std::vector<SplitCase> cases = {
      {"two entries, slower gets more", {1, 1}, {100, 300}, {0.75f, 0.25f}},
      {"three entries", {1, 1, 1}, {100, 100, 200}, {0.375f, 0.375f, 0.25f}},
      {"an entry below 1 rpm: even", {1, 1}, {0.5f, 300}, {0.5f, 0.5f}},
      {"signs ignored", {1, 1}, {-100, 300}, {0.75f, 0.25f}},
      {"single enabled entry takes all", {0, 1, 0}, {10, 500, 0}, {0, 1, 0}},
      {"disabled entries get nothing, nor count", {1, 0, 1}, {100, 0.2f, 300}, {0.75f, 0, 0.25f}},
      {"disabled slow entry does not force even split", {1, 1, 0}, {100, 300, 0.5f}, {0.75f, 0.25f, 0}},
      {"nothing enabled", {0, 0}, {100, 300}, {0, 0}},
  };
  const float torque = 800;
  for (const SplitCase& c : cases) {
    SCOPED_TRACE(c.name);
    std::unique_ptr<bool[]> enabled(new bool[c.enabled.size()]);
    for (std::size_t i = 0; i < c.enabled.size(); ++i) enabled[i] = c.enabled[i] != 0;
    std::vector<float> rpms = c.rpms;
    // Filled with -1 so that an entry the split forgets to write is noticed, even where the
    // expected share is zero.
    std::vector<float> result(rpms.size(), -1.0f);
    // The speeds are passed as writable data and come back without their signs, which is why the
    // row's own values are copied first.
    VehicleController::TorqueSplit({enabled.get(), c.enabled.size()}, rpms, torque, result);
    for (std::size_t i = 0; i < result.size(); ++i) EXPECT_NEAR(result[i], c.expected[i] * torque, 1e-3f) << i;
    for (std::size_t i = 0; i < rpms.size(); ++i) EXPECT_EQ(rpms[i], std::abs(c.rpms[i])) << "rpms made absolute";
  }
}

// ---- power curve ----------------------------------------------------------------------------

TEST(EnginePower, JumpsBackAtEveryWholeThousand) {
  struct Case {
    std::array<float, 7> curve;
    float rpm;
    float kw;
  };
  // Entry i is the power at i thousand rpm. Between them the next entry is scaled whole and added,
  // not the difference: 1500 rpm gives 30 + 0.5 × 60 = 60. At 2999 it reaches 60 + 0.999 × 80 =
  // 139.92, and at 3000 it starts again from 80. The base index stops at 5, so 6500 gives 105 +
  // 0.5 × 100 = 155 and 9000 gives 105.
  const std::array<float, 7> stock{0, 30, 60, 80, 95, 105, 100};
  const std::array<float, 7> fitted{0, 13, 26, 26, 26, 26, 26};
  const std::vector<Case> cases = {
      {stock, 700, 21},     {stock, 1500, 60},   {stock, 2500, 100},  {stock, 2999, 139.92f},
      {stock, 3000, 80},    {stock, 4200, 116},  {stock, 6500, 155},  {stock, 9000, 105},
      {fitted, 700, 9.1f},  {fitted, 1500, 26},  {fitted, 2000, 26},  {fitted, 2500, 39},
      {fitted, 2999, 51.974f}, {fitted, 3000, 26},
  };
  // One engine serves all rows, so its speed must be set before each call.
  vehicle::Engine engine;
  for (const Case& c : cases) {
    engine.currentRpm = c.rpm;  // the fraction is taken from the engine's own speed
    EXPECT_NEAR(engine.getPowerAtRpm(c.curve, c.rpm), c.kw, 2e-3f) << c.rpm;
  }
}

// ---- engine ----------------------------------------------------------------------------------

TEST(Engine, IdleRevsFreelyUnderThrottleWhileFirstGearGoesIn) {
  BareCar f;
  f.gearbox().gear = 1;
  f.SetThrottle(1);
  // The gearbox runs before the engine, so the engine already sees the change that has just begun.
  f.gearbox().Main(*f.car);
  f.car->engine.Main(*f.car);
  EXPECT_EQ(f.gearbox().gear, 2);
  EXPECT_TRUE(f.gearbox().isShifting);
  EXPECT_EQ(f.gearbox().toWheelTorque, 0);
  // Standing still, full load adds 1000 rpm to the idle of 700; at 10 m/s the same load adds less
  // than 20.
  EXPECT_FLOAT_EQ(f.car->engine.currentRpm, 1700);  // idle + one step of free revving
  EXPECT_FLOAT_EQ(f.car->engine.load, 1);
}

TEST(Engine, TorqueLoadAndRevving) {
  struct Case {
    const char* name;
    float gearboxRpm;
    float speed, previousSpeed;
    float throttle;
    float rpm;      // engine speed shown
    float load;
    float torque;   // handed to the gearbox
  };
  // Converts kilowatts at a given rpm to newton metres; 100 kW at 2500 rpm gives about 381.8. The
  // added 1 keeps the divisor above zero when the engine speed is zero.
  auto torqueAt = [](float kw, float rpm) { return kw * 9549.0f / (rpm + 1.0f); };
  // In the first row the torque is worked out at 2500 rpm, the speed the wheels imply, and the
  // free revving is added only to the speed shown. The idle and top rows show the clamp to 700 and
  // 4200 coming before the torque, so 200 rpm gives the torque of 700.
  const std::vector<Case> cases = {
      // At 10 m/s full load adds 2000 / 102 rpm to what the wheels imply.
      {"revving at speed", 2500, 10, 10, 1, 2500 + 2000.0f / 102.0f, 1, torqueAt(100, 2500)},
      {"accelerating hard: no load, no revving", 2500, 10, 9.5f, 1, 2500, 0, torqueAt(100, 2500)},
      {"reverse input gives no load", 2500, 10, 10, -1, 2500, 0, torqueAt(100, 2500)},
      {"below idle reads at idle", 200, 0, 0, 0, 700, 0, torqueAt(21, 700)},
      {"over-revved wheels read at the top", 9000, 30, 30, 0, 4200, 0, torqueAt(116, 4200)},
      {"a negative gearbox speed counts by size", -1500, 3, 3, 0, 1500, 0, torqueAt(60, 1500)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    BareCar f;
    // The gearbox itself does not run here; the speed it would hand over is set directly, so each
    // row isolates the engine.
    f.gearbox().toEngineRpm = c.gearboxRpm;
    f.SetMotion(c.speed, c.previousSpeed);
    f.SetThrottle(c.throttle);
    f.car->engine.Main(*f.car);
    EXPECT_NEAR(f.car->engine.currentRpm, c.rpm, 1e-2f);
    EXPECT_NEAR(f.car->engine.load, c.load, 1e-5f);
    EXPECT_NEAR(f.gearbox().fromEngineTorque, c.torque, 1e-2f);
  }
}

TEST(Engine, TurboAddsTorqueOnlyWhenFitted) {
  BareCar f;
  auto& engine = f.car->engine;
  f.gearbox().toEngineRpm = 2100;
  engine.currentRpm = 2100;  // what the turbo sees: the previous step's engine speed
  engine.turbine.rpm = 50000;
  // Without a turbo its fields are never read: a broken one changes nothing.
  engine.turbine.maxRpm = 0;
  engine.Main(*f.car);
  float plain = f.gearbox().fromEngineTorque;
  // The zero maximum would turn the result into infinity or NaN if the turbo were read, so a
  // finite torque is the evidence that it was skipped.
  EXPECT_TRUE(std::isfinite(plain));
  EXPECT_EQ(engine.turbine.rpm, 50000);

  // Replaces the spoiled turbo with a default one. The speeds are then set again so that both runs
  // start from the same state.
  engine.turbine = vehicle::Turbine{};
  engine.turbine.rpm = 50000;
  engine.hasTurbine = true;
  engine.currentRpm = 2100;
  engine.Main(*f.car);
  // Spun toward 2100 × (100000 / 4200) = 50000 already: it stays, and adds half of 30 %.
  EXPECT_FLOAT_EQ(engine.turbine.rpm, 50000);
  // At half of its maximum speed the turbo adds 0.3 × 0.5, which is where the factor 1.15 comes
  // from.
  EXPECT_NEAR(f.gearbox().fromEngineTorque, plain * 1.15f, 1e-3f);
}

TEST(Turbine, SpinsUpTowardTheEngineAndStopsBelowItsThreshold) {
  BareCar f;
  vehicle::Engine& engine = f.car->engine;
  vehicle::Turbine& turbo = engine.turbine;
  engine.currentRpm = 4200;
  turbo.Main(engine);
  // At 4200 rpm the target is the turbo's full 100000, and the first step covers 0.02 × 0.5 of the
  // gap, which is 1000.
  EXPECT_FLOAT_EQ(turbo.rpm, 100000 * 0.02f * 0.5f);  // 1 % of the gap per 0.02 s step
  turbo.spinupSpeedMod = 1000;                          // factor clamps at 1: no overshoot
  turbo.Main(engine);
  EXPECT_FLOAT_EQ(turbo.rpm, 100000);
  turbo.startRpm = 4200;  // at the threshold (not above) it stops dead
  turbo.Main(engine);
  EXPECT_EQ(turbo.rpm, 0);
}

// ---- gearbox -------------------------------------------------------------------------------

// Shift speeds of the defaults with 0.5 m wheels at zero load, per gear index.
constexpr std::array<float, 7> kUpAt{0, 0, 5.46f, 7.64f, 10.33f, 12.74f, 0};
constexpr std::array<float, 7> kDownAt{0, 0, 2.83f, 3.96f, 5.35f, 6.60f, 7.62f};

TEST(Transmission, ShiftsAtTheWorkedSpeeds) {
  for (float load : {0.0f, 1.0f}) {
    // Full load raises the up and down speeds alike by a tenth, so the gap between them scales
    // along.
    float scale = 1.0f + load / 10.0f;
    for (int gear = 2; gear <= 6; ++gear) {
      SCOPED_TRACE(::testing::Message() << "gear " << gear << " load " << load);
      auto after = [&](float speed) {
        // A fresh car for each probe keeps the lock-out after one change from hiding the next.
        BareCar f;
        f.gearbox().gear = gear;
        f.car->engine.load = load;
        f.car->axleInfos[0].axleRpm = 1000;  // turning: no drop to neutral
        f.SetMotion(speed, speed);
        f.SetThrottle(load > 0 ? 1.0f : 0.0f);
        f.gearbox().Main(*f.car);
        return f.gearbox().gear;
      };
      if (gear < 6) {
        EXPECT_EQ(after(std::max(kUpAt[gear] * scale * 0.99f, 4.01f)), gear) << "just below up";
        EXPECT_EQ(after(kUpAt[gear] * scale * 1.01f), gear + 1) << "just above up";
      } else {
        EXPECT_EQ(after(40), 6) << "top gear has nowhere to go";
      }
      EXPECT_EQ(after(kDownAt[gear] * scale * 1.01f), gear) << "just above down";
      // First gear, index 2, stays in when the speed falls below its down speed, because index 1
      // is neutral and is reached by other rules.
      EXPECT_EQ(after(kDownAt[gear] * scale * 0.99f), gear == 2 ? 2 : gear - 1) << "just below down";
    }
  }
}

TEST(Transmission, NeverShiftsUpBelowFourMetresPerSecond) {
  BareCar f;
  // The shift speed scales with the wheel radius, 5.46 × 0.2 / 0.5. At 3.9 m/s the car is well
  // past it, so only the 4 m/s floor can hold the gear.
  f.car->axleInfos[0].leftWheel.collider->radius = 0.2f;  // first gear's up speed would be 2.2 m/s
  f.gearbox().gear = 2;
  f.car->axleInfos[0].axleRpm = 1000;
  f.SetMotion(3.9f, 3.9f);
  f.SetThrottle(1);
  f.gearbox().Main(*f.car);
  EXPECT_EQ(f.gearbox().gear, 2);
  // The same car can be used again, since the refused change started no lock-out.
  f.SetMotion(4.1f, 4.1f);
  f.gearbox().Main(*f.car);
  EXPECT_EQ(f.gearbox().gear, 3);
}

TEST(Transmission, GearChangesByInputAndMotion) {
  struct Case {
    const char* name;
    int gear;
    bool shifting, disabled;
    float throttle, velocity, axleRpm;
    int expectGear;
    bool expectShifting;
  };
  // Gear 0 is reverse, 1 neutral and 2 first, so "third" is index 4. The two rows rolling
  // backwards at 1 m/s differ only in axle speed: at 1000 rpm the box stays in reverse, at 10 rpm
  // the same call goes on to neutral.
  const std::vector<Case> cases = {
      {"neutral, gas: first gear", 1, false, false, 1, 0, 0, 2, true},
      {"neutral, gas, changes disabled: refused", 1, false, true, 1, 0, 0, 1, false},
      {"neutral, back at walking pace: reverse", 1, false, false, -1, 0.5f, 0, 0, true},
      {"neutral, back while rolling on: stays", 1, false, false, -1, 1.5f, 0, 1, false},
      {"reverse, gas: neutral", 0, false, false, 1, 0, 0, 1, true},
      {"reverse, no input, wheels still: neutral", 0, false, false, 0, 0, 0, 1, true},
      {"reverse, gas during a change: refused, change ends", 0, true, false, 1, 0, 0, 0, false},
      {"first, back below 0.4 m/s: reverse even when disabled", 2, false, true, -1, 0.3f, 100, 0, true},
      {"first, back while moving on: the controller brakes", 2, false, false, -1, 2, 100, 2, false},
      {"third, rolling back, no input: reverse", 4, false, false, 0, -1, 1000, 0, true},
      {"third, rolling back slowly, no input: on to neutral", 4, false, false, 0, -1, 10, 1, true},
      {"first, stopped, no input: neutral", 2, false, false, 0, 0, 0, 1, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    BareCar f;
    auto& box = f.gearbox();
    box.gear = c.gear;
    box.isShifting = c.shifting;
    box.isDisabled = c.disabled;
    f.car->axleInfos[0].axleRpm = c.axleRpm;
    // The velocity keeps its sign for the direction rules, and the speed is its size.
    f.SetMotion(c.velocity, std::abs(c.velocity));
    f.SetThrottle(c.throttle);
    box.Main(*f.car);
    EXPECT_EQ(box.gear, c.expectGear);
    EXPECT_EQ(box.isShifting, c.expectShifting);
  }
}

TEST(Transmission, ChangeCutsDriveThenLocksOutFurtherChanges) {
  BareCar f;
  auto& box = f.gearbox();
  box.gear = 3;  // just shifted into second; 5 m/s lies between its shift speeds
  box.isShifting = true;
  // The engine does not run in this test, so a fixed input torque makes a cut in drive visible at
  // the output.
  box.fromEngineTorque = 100;
  f.car->axleInfos[0].axleRpm = 1000;
  f.SetMotion(5, 5);
  f.SetThrottle(0.5f);
  int shiftingSteps = 0;
  int disabledSteps = 0;
  bool torqueWhileShifting = false;
  for (int step = 0; step < 60; ++step) {
    // Remembered before the call because the step that ends the change clears the flag, and even
    // that step must still pass no torque.
    bool wasShifting = box.isShifting;
    box.Main(*f.car);
    if (wasShifting && box.toWheelTorque != 0) torqueWhileShifting = true;
    if (box.isShifting) ++shiftingSteps;
    if (box.isDisabled) ++disabledSteps;
    // Step 25 is the twenty-sixth call, about 0.52 s in: past the 0.4 s change and before the 0.7
    // s lock-out ends. 9 m/s is above the 7.64 m/s at which this gear would otherwise go up.
    if (step == 25) {
      // Past the change but inside the lock-out: fast enough to shift, yet nothing happens.
      EXPECT_FALSE(box.isShifting);
      f.SetMotion(9, 9);
      box.Main(*f.car);
      // The extra call advances the timers too, so it has to be counted or the measured lock-out
      // would come out a step short.
      if (box.isDisabled) ++disabledSteps;
      EXPECT_EQ(box.gear, 3);
      EXPECT_TRUE(box.isDisabled);
      EXPECT_FALSE(box.isShifting);
      // Back to a speed between the shift points, otherwise the box would change gear by itself as
      // soon as the lock-out ended.
      f.SetMotion(5, 5);
    }
  }
  EXPECT_FALSE(torqueWhileShifting);
  // Input torque times the final ratio 3.7 times this gear's 5, which is 1850: full drive is back
  // after the change.
  EXPECT_EQ(box.toWheelTorque, 100 * 3.7f * 5);
  // Durations are counted in whole steps of 0.02 s, so the tolerance allows one step here and two
  // for the lock-out.
  EXPECT_NEAR(shiftingSteps * 0.02f, 0.4f, 0.021f);
  EXPECT_NEAR(disabledSteps * 0.02f, 0.7f, 0.041f);
  f.SetMotion(9, 9);  // lock-out over: the same speed now shifts
  box.Main(*f.car);
  EXPECT_EQ(box.gear, 4);
}

TEST(Transmission, ReverseCutsDriveWhenOverRevved) {
  BareCar f;
  auto& box = f.gearbox();
  box.fromEngineTorque = 100;
  f.SetMotion(-3, 3);
  f.SetThrottle(-1);
  // The engine turns 6 × 3.7 = 22.2 times as fast as the axle in reverse. Dividing 4201 by that
  // puts the engine one rpm above its limit of 4200, and the second half of the test goes one
  // below it.
  f.car->axleInfos[0].axleRpm = 4201.0f / (6 * 3.7f);
  box.Main(*f.car);
  EXPECT_EQ(box.toWheelTorque, 0);
  f.car->axleInfos[0].axleRpm = 4199.0f / (6 * 3.7f);
  box.Main(*f.car);
  EXPECT_FLOAT_EQ(box.toWheelTorque, 100 * 3.7f * -6);
}

TEST(Transmission, EngineSpeedFollowsThePoweredAxlesOnly) {
  BareCar f(2);
  f.car->axleInfos[0].axleRpm = 100;
  f.car->axleInfos[1].axleRpm = 300;
  f.car->axleInfos[1].motor = false;
  // The count is set by hand to match the switched-off axle, because the gearbox is called here
  // without the rest of the drive step.
  f.car->motorAxleCount = 1;
  f.gearbox().gear = 2;
  f.SetThrottle(1);
  f.gearbox().Main(*f.car);
  // First gear is 7 and the final ratio 3.7, so the powered axle's 100 rpm gives 2590. Averaging
  // in the free axle's 300 would have doubled it.
  EXPECT_FLOAT_EQ(f.gearbox().toEngineRpm, 100 * 7 * 3.7f);
}

}  // namespace
}  // namespace gw
