// The Car template driving on the real physics: gears, braking, reversing, lifted wheels and
// a towed trailer.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <string>
#include <vector>

#include "VehicleFixture.h"
#include "platform/core/Entity.h"
#include "platform/input/ScriptedInput.h"
#include "platform/physics/Rigidbody.h"
#include "platform/physics/WheelCollider.h"
#include "vehicle/KeyboardCarInput.h"
#include "vehicle/TrailerController.h"

namespace gw {
namespace {

using testing::TestGround;

// Upward shift speeds of the car's gearbox with its 0.5 m wheels at zero load, by gear index;
// under load they rise by up to 10 %.
constexpr std::array<float, 7> kUpAt{0, 0, 5.46f, 7.64f, 10.33f, 12.74f, 0};

// Clears the static axes that an earlier test may have left set, then gives the car one second to
// drop onto its wheels and come to rest. Tests call it first, so that gear and speed start from a
// known state.
void Settle(TestGround& g) {
  KeyboardCarInput::x = 0;
  KeyboardCarInput::y = 0;
  g.world.RunSeconds(1.0);
}

// Leaves the throttle fully open when it returns, so the caller has to set the next input itself.
// The result is false if the speed is not reached within 20 seconds.
bool ReachSpeed(TestGround& g, float speed) {
  KeyboardCarInput::y = 1;
  return g.RunUntil(20, [&] { return g.car->speed >= speed; });
}

TEST(Driving, FullThrottleFromRestShiftsUpThroughTheGears) {
  TestGround g;
  ASSERT_NE(g.car, nullptr);
  Settle(g);
  EXPECT_EQ(g.car->transmission.gear, 1) << "a parked car rests in neutral";
  EXPECT_LT(g.car->speed, 0.05f);
  EXPECT_FALSE(g.car->brake);
  EXPECT_EQ(g.car->GetComponent<Rigidbody>()->centerOfMass(), Vec3(0, -0.2f, 0)) << "set from the template";

  struct Shift {
    int to;
    float speed;  // the speed the gearbox decided on
  };
  std::vector<Shift> shifts;
  int gear = g.car->transmission.gear;
  KeyboardCarInput::y = 1;
  g.RunUntil(40, [&] {
    // The condition doubles as a recorder: it compares the gear with the last one seen, so a
    // change gives one entry however long the gear is kept. It ends the run once index 6, the top
    // gear, is in.
    if (g.car->transmission.gear != gear) {
      gear = g.car->transmission.gear;
      shifts.push_back({gear, g.car->previousSpeed});
    }
    return gear == 6;
  });
  // Going from neutral, index 1, to index 6 takes five changes. The check also guards the indexed
  // reads below.
  ASSERT_GE(shifts.size(), 5u);
  EXPECT_EQ(shifts[0].to, 2);
  EXPECT_LT(shifts[0].speed, 0.1f) << "first gear goes in from rest";
  for (std::size_t i = 1; i < shifts.size(); ++i) {
    SCOPED_TRACE(::testing::Message() << "shift into gear index " << shifts[i].to);
    EXPECT_EQ(shifts[i].to, shifts[i - 1].to + 1) << "straight up, no hunting";
    // The table is indexed by the gear being left. A change into index 3 uses entry 2, 5.46 m/s,
    // and is accepted between about 5.41 and 6.21 m/s: one percent below, and above it the
    // full-load rise of 10 % plus 0.2 m/s.
    float worked = kUpAt[static_cast<std::size_t>(shifts[i].to - 1)];
    EXPECT_GE(shifts[i].speed, worked * 0.99f);
    EXPECT_LE(shifts[i].speed, worked * 1.1f + 0.2f);
  }
  EXPECT_EQ(gear, 6);
  EXPECT_GT(g.car->speed, 12.74f);
  EXPECT_LE(g.car->engine.currentRpm, g.car->engine.maxRpm);
}

TEST(Driving, ThrottleAgainstTheMotionBrakesToAStopThenReverses) {
  TestGround g;
  Settle(g);
  ASSERT_TRUE(ReachSpeed(g, 8));
  KeyboardCarInput::y = -1;
  // Starts true and can only be cleared, so a single unbraked moment during the slowdown fails the
  // test.
  bool brakedWhileMoving = true;
  bool stopped = g.RunUntil(10, [&] {
    // The signed velocity is used because the size alone could not tell slowing down from already
    // rolling backwards.
    if (g.car->velocity > 0.2f && !g.car->brake) brakedWhileMoving = false;
    return g.car->velocity <= 0.2f;
  });
  ASSERT_TRUE(stopped);
  EXPECT_TRUE(brakedWhileMoving);
  // The input stays at -1: the same pedal position that braked the car now drives it backwards.
  ASSERT_TRUE(g.RunUntil(10, [&] { return g.car->velocity < -2.0f; }));
  EXPECT_EQ(g.car->transmission.gear, 0);
  EXPECT_EQ(g.car->direction, -1);
  // The reverse ratio carries the minus sign. If the input kept its own sign as well, the product
  // would be positive and push the car forwards.
  EXPECT_LT(g.car->maxAvailableTorque, 0) << "reverse ratio times a positive input";
  // Now forward throttle against the backward motion brakes it the same way.
  KeyboardCarInput::y = 1;
  g.world.Step(3);
  EXPECT_TRUE(g.car->brake);
  EXPECT_EQ(g.car->brakeTorque, g.car->maxBrakeTorque);
}

TEST(Driving, HoldingBStopsTheCar) {
  TestGround g;
  Settle(g);
  ASSERT_TRUE(ReachSpeed(g, 10));
  // With the throttle closed, the braking can come only from the key and not from input against
  // the motion.
  KeyboardCarInput::y = 0;
  ScriptedInput::PressKey(KeyCode::B);
  float before = g.car->speed;
  bool braking = true;
  bool stopped = g.RunUntil(8, [&] {
    if (!g.car->brake || g.car->brakeTorque != g.car->maxBrakeTorque) braking = false;
    return g.car->speed < 0.1f;
  });
  ScriptedInput::ReleaseAll();
  EXPECT_TRUE(stopped) << "from " << before << " m/s, still at " << g.car->speed;
  EXPECT_TRUE(braking);
}

TEST(Driving, OnePoweredAxleTakesTheWholeTorque) {
  for (bool awd : {true, false}) {
    SCOPED_TRACE(awd ? "all-wheel" : "even");
    TestGround g;
    Settle(g);
    // The drive mode is chosen after settling, while the car still rests in neutral and no torque
    // flows.
    g.car->awd = awd;
    auto& front = g.car->axleInfos[0];
    auto& rear = g.car->axleInfos[1];
    rear.motor = false;
    KeyboardCarInput::y = 1;
    // Engaging first gear cuts the torque for a while, so the shares are compared only once torque
    // arrives. Earlier, everything would be zero and the checks would prove nothing.
    ASSERT_TRUE(g.RunUntil(2, [&] { return g.car->maxAvailableTorque != 0; }));
    EXPECT_EQ(g.car->motorAxleCount, 1);
    // The undriven axle must not take part in the division: counting it would leave the front with
    // half.
    EXPECT_FLOAT_EQ(front.torque, g.car->maxAvailableTorque);
    EXPECT_FLOAT_EQ(front.leftWheel.torque + front.rightWheel.torque, front.torque);
    EXPECT_EQ(rear.torque, 0);
    EXPECT_EQ(rear.leftWheel.collider->motorTorque, 0);
    EXPECT_EQ(rear.rightWheel.collider->motorTorque, 0);
    EXPECT_TRUE(g.RunUntil(5, [&] { return g.car->speed > 3; })) << "front-wheel drive still drives";
  }
}

// The car with its chassis held in place over a pit under the front-left wheel.
std::string PitScene() {
  // The two boxes have their tops at height 0 and leave one corner open. Ground ends at z = 0.6,
  // and Ledge continues from there but only from x = -0.4 to the right. What remains empty is the
  // area ahead of z = 0.6 and left of x = -0.4, where the front-left wheel hangs.
  return R"({"entities": [
    {"name": "Ground", "position": [0, -0.5, -9.7], "components": [{"type": "BoxCollider", "size": [40, 1, 20.6]}]},
    {"name": "Ledge", "position": [9.8, -0.5, 10.3], "components": [{"type": "BoxCollider", "size": [20.4, 1, 19.4]}]},
    {"template": "Car", "position": [0, 0.65, 0], "overrides": [
      {"path": ".", "component": "Rigidbody", "fields": {"constraints": 126}}]}
  ]})";
}

TEST(Driving, ALiftedWheelGetsNoDriveInAllWheelModeOnlyInEvenMode) {
  for (bool awd : {true, false}) {
    SCOPED_TRACE(awd ? "all-wheel" : "even");
    TestGround g(PitScene());
    Settle(g);
    auto& front = g.car->axleInfos[0];
    // These two checks confirm the geometry: one front wheel in the air, the other on the ledge.
    ASSERT_FALSE(front.leftWheel.collider->isGrounded());
    ASSERT_TRUE(front.rightWheel.collider->isGrounded());
    g.car->awd = awd;
    KeyboardCarInput::y = 1;
    ASSERT_TRUE(g.RunUntil(2, [&] { return g.car->maxAvailableTorque != 0; }));
    ASSERT_NE(front.torque, 0);
    if (awd) {
      EXPECT_EQ(front.leftWheel.torque, 0);
      EXPECT_EQ(front.leftWheel.collider->motorTorque, 0);
      // The grounded wheel keeps its own share, not the lifted wheel's.
      EXPECT_FLOAT_EQ(front.rightWheel.torque, front.torque * 0.5f);
    } else {
      // Even mode halves the torque per axle and again per wheel, so the hanging wheel gets a
      // quarter of the whole.
      EXPECT_FLOAT_EQ(front.leftWheel.torque, g.car->maxAvailableTorque / 2 * 0.5f);
      EXPECT_FLOAT_EQ(front.leftWheel.collider->motorTorque, front.leftWheel.torque);
    }
    if (!awd) {
      // Driven in the air the wheel spins up until it counts as slipping, and loses its drive.
      ASSERT_TRUE(g.RunUntil(3, [&] { return front.leftWheel.slip; }));
      EXPECT_EQ(front.leftWheel.torque, 0);
      // Turns rpm into radians per second, then multiplies by the 0.5 m radius to get the speed of
      // the tyre surface.
      float surface = std::abs(front.leftWheel.collider->rpm()) * 0.10472f * 0.5f;
      // The slip limit is 1.5 × car speed + 3 m/s, with 0.5 m/s of slack taken off. With the
      // chassis held the car's speed is close to zero, so the wheel must reach roughly 3 m/s,
      // about 57 rpm.
      EXPECT_GT(surface, 1.5f * g.car->speed + 3.0f - 0.5f);
    }
  }
}

std::string TrailerScene() {
  // The joint override refers to the towing body by the name Car, so the two names must stay the
  // same. The trailer stands 4.1 m behind at its own resting height.
  return R"({"entities": [
    {"name": "Ground", "static": true, "position": [0, -0.5, 0], "components": [{"type": "BoxCollider", "size": [400, 1, 400]}]},
    {"template": "Car", "name": "Car", "position": [0, 0.65, 0]},
    {"template": "Trailer", "name": "Trailer", "position": [0, 0.55, -4.1], "overrides": [
      {"path": ".", "component": "Joint", "fields": {"connectedBody": "Car"}}]}
  ]})";
}

TEST(Driving, ATowedTrailerBrakesWithTheCar) {
  TestGround g(TrailerScene());
  auto* trailer = FindObjectOfType<TrailerController>();
  ASSERT_NE(trailer, nullptr);
  Settle(g);
  ASSERT_EQ(trailer->Tractor(), &g.car->entity());
  // Gathers both wheels of each trailer axle, so the same checks can be repeated before, during
  // and after braking.
  auto trailerWheels = [&] {
    std::vector<WheelCollider*> wheels;
    for (auto& axle : trailer->trailerAxleInfos) {
      wheels.push_back(axle.leftWheel.collider.get());
      wheels.push_back(axle.rightWheel.collider.get());
    }
    return wheels;
  };
  for (WheelCollider* w : trailerWheels()) {
    EXPECT_EQ(w->brakeTorque, 0);
    // An unbraked trailer wheel is expected to carry this small constant drive even at rest.
    EXPECT_EQ(w->motorTorque, 5);
  }
  ASSERT_TRUE(ReachSpeed(g, 7));
  auto* trailerBody = trailer->GetComponent<Rigidbody>();
  // The car has reached 7 m/s, so 5 leaves room for the trailer to lag behind it.
  EXPECT_GT(glm::length(trailerBody->velocity()), 5) << "the trailer is towed along";

  KeyboardCarInput::y = 0;
  ScriptedInput::PressKey(KeyCode::B);
  g.world.Step(3);
  // The trailer applies a brake torque of its own, the same on each wheel, rather than a share of
  // the car's.
  for (WheelCollider* w : trailerWheels()) EXPECT_EQ(w->brakeTorque, 25000);
  // Both bodies must be still in the same moment; a trailer swinging on after the car has stopped
  // would not count.
  bool stopped = g.RunUntil(10, [&] { return glm::length(trailerBody->velocity()) < 0.1f && g.car->speed < 0.1f; });
  EXPECT_TRUE(stopped);

  ScriptedInput::ReleaseAll();
  g.world.Step(3);
  // Releasing the key must undo both values, which shows that braking leaves nothing behind on the
  // wheels.
  for (WheelCollider* w : trailerWheels()) {
    EXPECT_EQ(w->brakeTorque, 0);
    EXPECT_EQ(w->motorTorque, 5);
  }
}

}  // namespace
}  // namespace gw
