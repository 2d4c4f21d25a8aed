// Hold-button ramps, the shared axes and the car's input record.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "VehicleFixture.h"
#include "platform/core/Entity.h"
#include "platform/input/ScriptedInput.h"
#include "vehicle/ControlButtons.h"
#include "vehicle/HoldButtonAxis.h"
#include "vehicle/KeyboardCarInput.h"
#include "vehicle/PressAxis.h"
#include "vehicle/SharedHoldButtonAxis.h"

namespace gw {
namespace {

using testing::BareCar;
using testing::World;

// The step is sensitivity × frameTime, here mostly 5 × 0.1 = 0.5, added while held and subtracted
// while released. From 0.9 a held step would reach 1.4 and is cut to 1; from 0.1 a released one
// would reach -0.4 and is cut to 0.
TEST(HoldButtonRamp, MovesBySensitivityAndStaysWithinZeroAndOne) {
  struct Case {
    float from;
    bool held;
    float sensitivity, frameTime;
    float to;
  };
  const std::vector<Case> cases = {
      {0, true, 5, 0.1f, 0.5f},  {0.5f, true, 5, 0.1f, 1},  {0.9f, true, 5, 0.1f, 1},
      {1, false, 5, 0.1f, 0.5f}, {0.1f, false, 5, 0.1f, 0}, {0, false, 3, 0.1f, 0},
      {0, true, 3, 0.1f, 0.3f},  {0, true, 5, 0, 0},
  };
  for (const Case& c : cases) {
    float value = c.from;
    // Ramp changes its first argument in place, so each row works on a copy of its start value.
    HoldButtonAxis::Ramp(value, c.held, c.sensitivity, c.frameTime);
    EXPECT_NEAR(value, c.to, 1e-6f) << c.from << (c.held ? " held" : " released");
  }
}

// Frames of 1/60 s until a ramp reaches its end, counted the way the player feels them.
template <class Read>
int FramesUntil(World& world, float target, Read read) {
  // The world steps before the value is read, so the result counts completed frames. The limit of
  // 120 frames is two seconds, after which -1 makes the caller's comparison fail instead of
  // looping on.
  for (int frame = 1; frame <= 120; ++frame) {
    world.Step();
    if (std::abs(read() - target) < 1e-5f) return frame;
  }
  return -1;
}

// At 5 per second and 60 frames per second a ramp moves 1/12 each frame, hence 12 frames for the
// full way. The pedal is pressed at the same moment but only read once the gas has arrived, which
// shows it is no slower.
TEST(HoldButtons, FullTravelTakesOneOverSensitivitySeconds) {
  World world;
  auto* gas = world.CreateEntity("Gas")->AddComponent<HoldButtonAxis>();
  auto* pedal = world.CreateEntity("Pedal")->AddComponent<PressAxis>();
  gas->Press();
  pedal->OnPress(true);
  EXPECT_EQ(FramesUntil(world, 1.0f, [&] { return gas->input; }), 12);  // 0.2 s
  EXPECT_NEAR(pedal->input, 1.0f, 1e-5f);
  gas->Release();
  pedal->OnPress(false);
  EXPECT_EQ(FramesUntil(world, 0.0f, [&] { return gas->input; }), 12);
  EXPECT_NEAR(pedal->input, 0.0f, 1e-5f);
}

TEST(SharedHoldButton, EveryInstanceStepsTheSharedValueAndEnablingClearsIt) {
  World world;
  auto* first = world.CreateEntity("Fire")->AddComponent<SharedHoldButtonAxis>();
  first->Press();
  // The value is left halfway on purpose: a non-zero value and a set flag are needed to notice the
  // clearing below.
  world.Step(10);  // 3 per second: 10 frames = 0.5
  EXPECT_NEAR(SharedHoldButtonAxis::input, 0.5f, 1e-4f);
  EXPECT_TRUE(SharedHoldButtonAxis::pressing);
  // A second instance (its screen shown) clears the shared state, then both step it.
  auto* second = world.CreateEntity("Fire2")->AddComponent<SharedHoldButtonAxis>();
  EXPECT_FALSE(SharedHoldButtonAxis::pressing);
  EXPECT_EQ(SharedHoldButtonAxis::input, 0);
  // One press is enough for both instances, because the pressed flag is shared as well as the
  // value.
  second->Press();
  world.Step(5);  // two instances: 2 × 5 frames × 3 / 60
  EXPECT_NEAR(SharedHoldButtonAxis::input, 0.5f, 1e-4f);
}

// The shared values are static and would outlive a world, so they are dirtied before the new one
// is built. Setting them after that would only test the assignments.
TEST(SharedHoldButton, ANewEngineStartsReleased) {
  SharedHoldButtonAxis::pressing = true;
  SharedHoldButtonAxis::input = 1;
  KeyboardCarInput::x = 1;
  KeyboardCarInput::y = -1;
  testing::RegisterVehicleTestTypes();
  World fresh;
  EXPECT_FALSE(SharedHoldButtonAxis::pressing);
  EXPECT_EQ(SharedHoldButtonAxis::input, 0);
  EXPECT_EQ(KeyboardCarInput::x, 0);
  EXPECT_EQ(KeyboardCarInput::y, 0);
}

// The on-screen controls as a scene lays them out.
struct Controls {
  // The member world is already built when this body runs; the types are registered before the
  // scene text refers to them by name.
  Controls() {
    testing::RegisterVehicleTestTypes();
    world.LoadSceneText(R"({"entities": [
      {"name": "Controls", "components": [{"type": "ControlButtons",
        "gasButton": "Gas", "brakeButton": "Brake", "leftButton": "Left", "rightButton": "Right"}]},
      {"name": "Gas", "components": [{"type": "HoldButtonAxis"}]},
      {"name": "Brake", "components": [{"type": "HoldButtonAxis"}]},
      {"name": "Left", "components": [{"type": "HoldButtonAxis"}]},
      {"name": "Right", "components": [{"type": "HoldButtonAxis"}]},
      {"name": "Driver", "components": [{"type": "KeyboardCarInput"}]}
    ]})");
    world.Step();
    input = FindObjectOfType<KeyboardCarInput>();
  }
  // The lookup is dereferenced unchecked, so the name must be one of the active entities in the
  // scene above.
  HoldButtonAxis& Button(const char* name) { return *FindActiveEntity(name)->GetComponent<HoldButtonAxis>(); }
  World world;
  KeyboardCarInput* input = nullptr;
};

TEST(KeyboardCarInput, FoldsTheFourButtonsIntoTwoAxes) {
  Controls c;
  // All four button links must be in place before any press, otherwise the axis checks below would
  // fail for the wrong reason.
  ASSERT_TRUE(c.input->w && c.input->s && c.input->a && c.input->d);
  c.Button("Gas").Press();
  c.Button("Left").Press();
  // Twelve frames complete a ramp and the thirteenth covers the lag, so the exact comparisons see
  // finished values.
  c.world.Step(13);  // the axes may lag the buttons by a frame
  EXPECT_EQ(KeyboardCarInput::y, 1);
  EXPECT_EQ(KeyboardCarInput::x, -1);
  // Gas and brake together cancel out.
  c.Button("Brake").Press();
  c.Button("Right").Press();
  // Gas and left are still held here, so each axis is the difference of two full buttons, 1 - 1 =
  // 0.
  c.world.Step(13);
  EXPECT_EQ(KeyboardCarInput::y, 0);
  EXPECT_EQ(KeyboardCarInput::x, 0);
  // Letting go of the gas fades the throttle out rather than cutting it.
  c.Button("Brake").Release();
  c.Button("Right").Release();
  c.Button("Left").Release();
  // Throttle has to be back at full before the gas is let go, so that the fade starts from a known
  // value.
  c.world.Step(13);
  c.Button("Gas").Release();
  // Seven frames of fading leave 5/12, or 6/12 if the axis lags by a frame; both lie strictly
  // between the ends. Six more frames make thirteen and finish the fade.
  c.world.Step(7);
  EXPECT_GT(KeyboardCarInput::y, 0);
  EXPECT_LT(KeyboardCarInput::y, 1);
  c.world.Step(6);
  EXPECT_EQ(KeyboardCarInput::y, 0);
}

// Values beyond ±1 are clamped, so 3 and -2 become 1 and -1. The direction is the sign of the
// second axis with no dead zone: even 1e-6 counts as forward, and exactly 0 gives 0.
TEST(Inputs, CopiesTheSharedAxesAndTheirDirection) {
  struct Case {
    float x, y;
    float xAxis, yAxis, direction;
  };
  const std::vector<Case> cases = {
      {0, 0, 0, 0, 0},   {0.5f, 0.25f, 0.5f, 0.25f, 1}, {-1, -0.1f, -1, -0.1f, -1},
      {3, -2, 1, -1, -1}, {0, 1e-6f, 0, 1e-6f, 1},
  };
  BareCar f;
  for (const Case& c : cases) {
    KeyboardCarInput::x = c.x;
    KeyboardCarInput::y = c.y;
    // Main is called without stepping the world, so it reads the values assigned just above.
    f.car->inputs.Main(*f.car);
    EXPECT_EQ(f.car->inputs.xAxis, c.xAxis);
    EXPECT_EQ(f.car->inputs.yAxis, c.yAxis);
    EXPECT_EQ(f.car->inputs.direction, c.direction) << c.y;
  }
}

TEST(Inputs, KeysHoldTheBrakeAndFlipTheModesEveryStep) {
  BareCar f;
  f.car->brake = true;  // whatever the last step did, the record sets this step's brake
  f.car->brakeTorque = 123;
  f.car->inputs.Main(*f.car);
  EXPECT_FALSE(f.car->brake);
  EXPECT_EQ(f.car->brakeTorque, 0);
  EXPECT_TRUE(f.car->awd);
  EXPECT_TRUE(f.car->abs);

  ScriptedInput::PressKey(KeyCode::B);
  ScriptedInput::PressKey(KeyCode::Q);
  // The world steps between changing the scripted keys and reading them through the input record.
  f.world.Step();
  f.car->inputs.Main(*f.car);
  EXPECT_TRUE(f.car->brake);
  EXPECT_EQ(f.car->brakeTorque, f.car->maxBrakeTorque);
  EXPECT_FALSE(f.car->awd);
  // The mode flips on the held state rather than on the moment of pressing, so two calls during
  // one press cancel out.
  f.car->inputs.Main(*f.car);  // still held: flips back
  EXPECT_TRUE(f.car->awd);
  EXPECT_TRUE(f.car->abs);

  // Releasing everything also drops B, which is why the brake must be off again after the next
  // call.
  ScriptedInput::ReleaseAll();
  ScriptedInput::PressKey(KeyCode::E);
  f.world.Step();
  f.car->inputs.Main(*f.car);
  EXPECT_FALSE(f.car->abs);
  EXPECT_FALSE(f.car->brake);
  // The key state is reached through static calls and not through this car, so it is cleared
  // before another test can see it.
  ScriptedInput::ReleaseAll();
}

}  // namespace
}  // namespace gw
