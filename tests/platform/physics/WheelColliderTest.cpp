// The wheel collider against its test plan: a 1500 kg car on four default wheels (r 0.45 m,
// 20 kg, suspension 0.3 m, 50 000 N/m, 4 000 N·s/m, target 0.4), 20 sub-steps, sleeping off
// unless a case says otherwise. Each case prints the figures it measured ("figure ...").
#include <array>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "PhysicsFixture.h"
#include "platform/physics/MeshCollider.h"
#include "platform/physics/WheelCollider.h"

namespace gw::testing {
namespace {

constexpr float kPi = 3.14159265358979f;
constexpr float kMass = 1500.0f;
constexpr float kRadius = 0.45f;
constexpr float kWheelInertia = 0.5f * 20.0f * kRadius * kRadius;  // 2.025 kg·m²
constexpr float kG = 9.81f;
// Suspension at rest: target 0.4 × 0.3 m plus a quarter of the weight on 50 000 N/m.
constexpr float kRestCompression = 0.4f * 0.3f + kMass * 0.25f * kG / 50000.0f;
// Height of the car's origin above flat ground at rest (hard points 0.45 m above it).
constexpr float kRestHeight = (0.3f - kRestCompression) + kRadius - 0.45f;
// Mass the tyres accelerate: the body plus the four wheels' inertia seen at the road.
constexpr float kRollingMass = kMass + 4.0f * kWheelInertia / (kRadius * kRadius);

void Figure(const char* name, double value) { std::printf("  figure %-40s %.6g\n", name, value); }

float Omega(const WheelCollider* w) { return w->rpm() * 2.0f * kPi / 60.0f; }

class WheelTest : public PhysicsTest {
 protected:
  enum { FL, FR, RL, RR };
  struct Car {
    Entity* root = nullptr;
    Rigidbody* rb = nullptr;
    std::array<WheelCollider*, 4> wheels{};
    Vec3 forward() const { return root->transform().forward(); }
    float speed() const { return glm::dot(rb->velocity(), forward()); }
    void Motor(std::initializer_list<int> which, float torque) {
      for (int i : which) wheels[static_cast<std::size_t>(i)]->motorTorque = torque;
    }
    void Brake(float torque) {
      for (auto* w : wheels) w->brakeTorque = torque;
    }
    bool AllGrounded() const {
      for (auto* w : wheels)
        if (!w->isGrounded()) return false;
      return true;
    }
    // Suspension travel of a wheel from its world pose (0 = fully compressed).
    float Travel(int i) const {
      WheelCollider* w = wheels[static_cast<std::size_t>(i)];
      Vec3 p;
      Quat q;
      w->GetWorldPose(p, q);
      return glm::dot(w->transform().TransformPoint(w->center) - p, w->transform().up());
    }
  };

  Car MakeCar(Vec3 position, Quat rotation = math::Identity(), float sleepThreshold = 0.0f) {
    Car car;
    car.root = Make("Car", position, rotation);
    // Chassis box from 0.3 m to 0.9 m above the car's origin; the hard points sit inside it.
    AddBox(car.root, Vec3(1.8f, 0.6f, 4.2f), Vec3(0, 0.6f, 0));
    car.rb = AddBody(car.root, kMass);
    car.rb->angularDrag = 0;
    car.rb->sleepThreshold = sleepThreshold;
    car.rb->SetCenterOfMass(Vec3(0, 0.35f, 0));  // lowered, as cars have it
    const Vec3 corners[4] = {{-0.8f, 0, 1.3f}, {0.8f, 0, 1.3f}, {-0.8f, 0, -1.3f}, {0.8f, 0, -1.3f}};
    const char* names[4] = {"FL", "FR", "RL", "RR"};
    for (int i = 0; i < 4; ++i) {
      Entity* w = Make(names[i], Vec3(0), math::Identity(), &car.root->transform());
      w->transform().SetLocalPosition(corners[i]);
      w->transform().SetLocalRotation(math::Identity());
      auto* wc = w->AddComponent<WheelCollider>();
      wc->center = Vec3(0, 0.45f, 0);
      wc->ConfigureVehicleSubsteps(5, 20, 20);
      car.wheels[static_cast<std::size_t>(i)] = wc;
    }
    return car;
  }

  // v(3 s) from rest with 800 N·m on each rear wheel, on a strip of its own at x.
  float AccelerationRun(int substeps, float x) {
    Entity* strip = Make("Strip", Vec3(x, -0.5f, 0));
    AddBox(strip, Vec3(20, 1, 400));
    Car car = MakeCar(Vec3(x, kRestHeight + 0.01f, -150));
    for (auto* w : car.wheels) w->ConfigureVehicleSubsteps(5, substeps, substeps);
    Steps(50);
    car.Motor({RL, RR}, 800);
    Steps(150);
    float v = car.speed();
    DestroyImmediate(car.root);
    DestroyImmediate(strip);
    return v;
  }

  // A flat static box whose top is at y = 0, or one turned `degrees` about x through the origin.
  Entity* Slope(float degrees, Vec3 size = Vec3(60, 1, 400)) {
    Entity* g = Make("Slope", Vec3(0), math::AngleAxis(degrees, math::kRight));
    AddBox(g, size, Vec3(0, -0.5f, 0));
    return g;
  }
};

// At rest on flat ground: still, quiet wheels, and the spring at its computed compression.
TEST_F(WheelTest, RestsOnFlatGround) {
  Ground();
  Car car = MakeCar(Vec3(0, kRestHeight + 0.01f, 0));
  Seconds(2);
  Vec3 start = car.root->transform().position();
  float maxHorizontal = 0, maxVertical = 0, maxRpm = 0;
  int flips = 0;
  float lastSign = 0;
  for (int i = 0; i < 500; ++i) {
    Steps(1);
    Vec3 d = car.root->transform().position() - start;
    maxHorizontal = std::max(maxHorizontal, glm::length(Vec2(d.x, d.z)));
    maxVertical = std::max(maxVertical, std::abs(d.y));
    for (auto* w : car.wheels) {
      maxRpm = std::max(maxRpm, std::abs(w->rpm()));
      if (w->rpm() != 0) {
        float s = w->rpm() > 0 ? 1.0f : -1.0f;
        if (lastSign != 0 && s != lastSign) ++flips;
        lastSign = s;
      }
    }
  }
  float compression = 0.3f - car.Travel(FL);
  Figure("rest: horizontal drift over 10 s (m)", maxHorizontal);
  Figure("rest: vertical drift over 10 s (m)", maxVertical);
  Figure("rest: max |rpm|", maxRpm);
  Figure("rest: rpm sign flips", flips);
  Figure("rest: compression (m)", compression);
  Figure("rest: expected compression (m)", kRestCompression);
  EXPECT_LT(maxHorizontal, 0.001f);
  EXPECT_LT(maxVertical, 0.001f);
  EXPECT_LT(maxRpm, 0.05f);
  EXPECT_EQ(flips, 0);
  EXPECT_NEAR(compression, kRestCompression, 0.002f);
  EXPECT_TRUE(car.AllGrounded());
}

// A lifted wheel spins up at T/I, and with bearing damping follows (T/c)(1 − e^(−ct/I)).
TEST_F(WheelTest, LiftedWheelSpinsUpFromItsTorque) {
  Car car = MakeCar(Vec3(0, 2, 0));
  car.rb->isKinematic = true;  // held in the air
  car.wheels[FL]->wheelDampingRate = 0;
  car.wheels[FL]->motorTorque = 100;
  car.wheels[FR]->wheelDampingRate = 0.25f;
  car.wheels[FR]->motorTorque = 100;
  Steps(50);
  float t = 1.0f;
  float free = 100.0f / kWheelInertia * t;
  float damped = 100.0f / 0.25f * (1.0f - std::exp(-0.25f * t / kWheelInertia));
  Figure("lifted: omega without damping (rad/s)", Omega(car.wheels[FL]));
  Figure("lifted: expected T/I·t (rad/s)", free);
  Figure("lifted: omega with damping (rad/s)", Omega(car.wheels[FR]));
  Figure("lifted: expected (T/c)(1-e^-ct/I) (rad/s)", damped);
  EXPECT_NEAR(Omega(car.wheels[FL]), free, free * 0.01f);
  EXPECT_NEAR(Omega(car.wheels[FR]), damped, damped * 0.01f);
  EXPECT_FALSE(car.wheels[FL]->isGrounded());
}

// The brake stops a spinning wheel in I·ω/T, never reverses it, and holds it against a
// smaller motor torque.
TEST_F(WheelTest, BrakeInTheAirStopsWithoutReversing) {
  Car car = MakeCar(Vec3(0, 2, 0));
  car.rb->isKinematic = true;
  WheelCollider* w = car.wheels[FL];
  w->wheelDampingRate = 0;
  w->motorTorque = 100;
  Steps(51);  // about 50 rad/s
  float omega0 = Omega(w);
  w->motorTorque = 0;
  w->brakeTorque = 1500;
  float perStep = 1500.0f * 0.02f / kWheelInertia;
  Steps(1);
  float deceleration = (omega0 - Omega(w)) / 0.02f;
  EXPECT_NEAR(omega0 - Omega(w), perStep, perStep * 0.01f);
  int stepsToStop = 1;
  while (Omega(w) > 0 && stepsToStop < 100) {
    Steps(1);
    ++stepsToStop;
    EXPECT_GE(w->rpm(), 0.0f);
  }
  float expected = kWheelInertia * omega0 / 1500.0f;
  Figure("brake: start omega (rad/s)", omega0);
  Figure("brake: deceleration (rad/s2)", deceleration);
  Figure("brake: expected T/I (rad/s2)", 1500.0f / kWheelInertia);
  Figure("brake: stop time from that deceleration (s)", omega0 / deceleration);
  Figure("brake: expected stop time I·w/T (s)", expected);
  Figure("brake: stopped within (s)", stepsToStop * 0.02f);
  EXPECT_EQ(w->rpm(), 0.0f);
  EXPECT_GE(stepsToStop * 0.02f, expected);
  EXPECT_LT(stepsToStop * 0.02f, expected + 0.02f);
  w->motorTorque = 1000;  // below the brake: held at exactly zero
  for (int i = 0; i < 50; ++i) {
    Steps(1);
    ASSERT_EQ(w->rpm(), 0.0f) << "step " << i;
  }
  w->motorTorque = 2000;
  Steps(5);
  EXPECT_GT(w->rpm(), 0.0f);
}

// On a 20° slope: fully braked it stays put; parked across the slope it does not slide.
TEST_F(WheelTest, HoldsOnATwentyDegreeSlope) {
  Slope(20);
  Quat slope = math::AngleAxis(20, math::kRight);
  Vec3 up = slope * math::kUp;
  struct Case {
    const char* name;
    Quat heading;
    float brake;
  } cases[] = {{"braked, facing downhill", math::Identity(), 7500}, {"across the slope, no brake", math::Euler(0, 90, 0), 0}};
  float x = -20;
  for (const Case& c : cases) {
    Car car = MakeCar(Vec3(x, 0, 0) + up * (kRestHeight + 0.01f), slope * c.heading);
    car.Brake(c.brake);
    x += 40;
    Seconds(2);
    Vec3 start = car.root->transform().position();
    Seconds(10);
    float moved = glm::length(car.root->transform().position() - start);
    std::printf("  case: %s\n", c.name);
    Figure("slope: displacement over 10 s (m)", moved);
    EXPECT_LT(moved, 0.005f) << c.name;
    EXPECT_TRUE(car.AllGrounded()) << c.name;
  }
}

// Rolling freely down 20°: a = g·sin20°·M / (M + 4I/r²).
TEST_F(WheelTest, RollsFreelyDownASlope) {
  Slope(20);
  Quat slope = math::AngleAxis(20, math::kRight);
  Car car = MakeCar(slope * Vec3(0, kRestHeight + 0.01f, -150), slope);
  Seconds(1);
  float v1 = car.speed();
  Seconds(2);
  float v3 = car.speed();
  float a = (v3 - v1) / 2.0f;
  float expected = kG * std::sin(20.0f * kPi / 180.0f) * kMass / kRollingMass;
  Figure("roll: acceleration (m/s2)", a);
  Figure("roll: expected (m/s2)", expected);
  EXPECT_NEAR(a, expected, expected * 0.03f);
}

// 800 N·m on the two rear wheels from rest: a = 2T/r ÷ (M + 4I/r²).
TEST_F(WheelTest, AcceleratesFromRest) {
  float v = AccelerationRun(20, 0);
  float expected = 2.0f * 800.0f / kRadius / kRollingMass * 3.0f;
  Figure("accel: v(3 s) (m/s)", v);
  Figure("accel: expected (m/s)", expected);
  EXPECT_NEAR(v, expected, expected * 0.03f);
}

// An undriven wheel at 20 m/s reads 20 / (2π·0.45)·60 = 424.4 rpm.
TEST_F(WheelTest, RpmMatchesGroundSpeed) {
  Ground();
  Car car = MakeCar(Vec3(0, kRestHeight + 0.01f, -80));
  Seconds(1);
  // The tyres spin the wheels up out of the car's momentum (40 kg of the 1540 it rolls with):
  // set the speed again once they have, so the car runs at 20 m/s with its wheels turning.
  car.rb->SetVelocity(car.forward() * 20.0f);
  Seconds(1);
  car.rb->SetVelocity(car.forward() * 20.0f);
  Seconds(0.25);
  float v = car.speed();
  float expected = v / (2.0f * kPi * kRadius) * 60.0f;
  float nominal = 20.0f / (2.0f * kPi * kRadius) * 60.0f;
  Figure("rpm: ground speed (m/s)", v);
  Figure("rpm: front wheel rpm", car.wheels[FL]->rpm());
  Figure("rpm: rpm of that ground speed", expected);
  Figure("rpm: rpm of 20 m/s", nominal);
  EXPECT_NEAR(car.wheels[FL]->rpm(), expected, expected * 0.005f);
  EXPECT_NEAR(car.wheels[RR]->rpm(), expected, expected * 0.005f);
  EXPECT_NEAR(car.wheels[FL]->rpm(), nominal, nominal * 0.005f);
}

// The result does not depend on the number of sub-steps.
TEST_F(WheelTest, SubstepCountDoesNotChangeTheResult) {
  float v20 = AccelerationRun(20, 0);
  struct Case {
    int steps;
    float tolerance;
  } cases[] = {{10, 0.01f}, {40, 0.01f}, {1, 0.05f}};
  Figure("substeps: v(3 s) at 20", v20);
  for (const Case& c : cases) {
    float v = AccelerationRun(c.steps, 0);
    std::printf("  case: %d sub-steps\n", c.steps);
    Figure("substeps: v(3 s)", v);
    EXPECT_TRUE(std::isfinite(v));
    EXPECT_NEAR(v, v20, v20 * c.tolerance) << c.steps;
  }
}

// Dropped from 0.5 m: small rebound, settled within 2 s, chassis never on the ground.
TEST_F(WheelTest, LandsFromAHalfMetreDrop) {
  Entity* ground = Ground();
  ContactRecorder* log = Record(ground);
  Car car = MakeCar(Vec3(0, kRestHeight + 0.5f, 0));
  float lowest = 10, rebound = -10;
  bool falling = true;
  float settledError = 0;
  for (int i = 0; i < 150; ++i) {
    Steps(1);
    float y = car.root->transform().position().y;
    if (falling && car.rb->velocity().y > 0) falling = false;
    if (falling) lowest = std::min(lowest, y);
    if (!falling) rebound = std::max(rebound, y);
    if (i >= 100) settledError = std::max(settledError, std::abs(y - (kRestHeight)));
  }
  // Where it settles, compared with its rest height (the spring's rest compression).
  Figure("drop: lowest origin height (m)", lowest);
  Figure("drop: highest after the first bounce above rest (m)", rebound - kRestHeight);
  Figure("drop: largest error 2-3 s after the drop (m)", settledError);
  Figure("drop: chassis contacts with the ground", log->Count("enter"));
  EXPECT_LT(rebound - kRestHeight, 0.05f);
  EXPECT_LT(settledError, 0.001f);
  EXPECT_EQ(log->Count("enter"), 0);
}

// Thin floors at 40 m/s, a one-sided mesh, and a curb climbed at walking pace.
TEST_F(WheelTest, StaysOnThinFloorsAndClimbsACurb) {
  auto drive = [&](const char* name, Car& car) {
    car.rb->SetVelocity(car.forward() * 40.0f);
    int ungrounded = 0;
    float lowest = 10;
    for (int i = 0; i < 100; ++i) {
      Steps(1);
      for (auto* w : car.wheels) ungrounded += !w->isGrounded();
      lowest = std::min(lowest, car.root->transform().position().y);
    }
    std::printf("  case: %s\n", name);
    Figure("thin floor: wheel-steps off the ground", ungrounded);
    Figure("thin floor: lowest origin height (m)", lowest);
    EXPECT_EQ(ungrounded, 0) << name;
    EXPECT_GT(lowest, kRestHeight - 0.05f) << name;
  };
  {
    Entity* floor = Make("Floor", Vec3(0, -0.01f, 100));
    AddBox(floor, Vec3(20, 0.02f, 240));
    Car car = MakeCar(Vec3(0, kRestHeight + 0.01f, 0));
    Seconds(1);
    drive("2 cm box", car);
    DestroyImmediate(car.root);
    DestroyImmediate(floor);
  }
  {
    Entity* floor = Make("Mesh", Vec3(0, 0, 100));
    auto* mesh = floor->AddComponent<MeshCollider>();
    mesh->SetTriangles({{-10, 0, -120}, {10, 0, -120}, {10, 0, 120}, {-10, 0, 120}}, {0, 3, 2, 0, 2, 1});
    Car car = MakeCar(Vec3(0, kRestHeight + 0.01f, 0));
    Seconds(1);
    drive("single-sided mesh", car);
    DestroyImmediate(car.root);
    DestroyImmediate(floor);
  }
  {
    Ground();
    Entity* curb = Make("Curb", Vec3(0, 0.04f, 20));
    AddBox(curb, Vec3(20, 0.08f, 20));  // from z = 10 on, 8 cm high
    Car car = MakeCar(Vec3(0, kRestHeight + 0.01f, 0));
    Seconds(1);
    car.rb->SetVelocity(car.forward() * 3.0f);
    for (int i = 0; i < 300; ++i) {
      float push = std::clamp(1500.0f * (3.0f - car.speed()), -2000.0f, 2000.0f);
      car.Motor({RL, RR}, push);
      Steps(1);
    }
    Vec3 p = car.root->transform().position();
    Figure("curb: car z after 6 s (m)", p.z);
    Figure("curb: height gained (m)", p.y - kRestHeight);
    EXPECT_GT(p.z, 13.0f);  // all four wheels past the edge
    EXPECT_NEAR(p.y - kRestHeight, 0.08f, 0.01f);
    EXPECT_TRUE(car.AllGrounded());
  }
}

// The chassis never holds itself up: its own colliders around the hard points are skipped.
TEST_F(WheelTest, WheelsDoNotStandOnTheirOwnChassis) {
  Ground();
  Car car = MakeCar(Vec3(0, 2, 0));
  AddBox(car.root, Vec3(1.8f, 0.1f, 4.2f), Vec3(0, 0.25f, 0));  // an underbody the casts cross
  car.rb->isKinematic = true;
  Steps(5);
  int grounded = 0;
  for (auto* w : car.wheels) grounded += w->isGrounded();
  Figure("self-filter: wheels grounded", grounded);
  for (auto* w : car.wheels) EXPECT_FALSE(w->isGrounded());
  WheelHit hit;
  EXPECT_FALSE(car.wheels[FL]->GetGroundHit(hit));
}

// Pose: steer turns the wheel about up, spin follows distance / r, torque sign gives rpm sign.
TEST_F(WheelTest, PoseFollowsSteerSpinAndTorque) {
  Ground();
  Car car = MakeCar(Vec3(0, kRestHeight + 0.01f, -80));
  Seconds(1);
  car.wheels[FL]->steerAngle = 30;
  Steps(1);
  Vec3 p;
  Quat q;
  car.wheels[FL]->GetWorldPose(p, q);
  float steer = math::SignedAngle(car.forward(), q * math::kForward, car.root->transform().up());
  Figure("pose: steer angle of the wheel (deg)", steer);
  EXPECT_NEAR(steer, 30.0f, 0.1f);  // positive: to the right
  car.wheels[FL]->steerAngle = 0;

  car.rb->SetVelocity(car.forward() * 10.0f);
  Seconds(0.5);
  auto spinOf = [&](WheelCollider* w) {
    Vec3 wp;
    Quat wq;
    w->GetWorldPose(wp, wq);
    Quat rel = glm::conjugate(w->transform().rotation()) * wq;
    return 2.0f * std::atan2(rel.x, rel.w);
  };
  float spun = 0, distance = 0;
  float last = spinOf(car.wheels[RL]);
  Vec3 lastPos = car.root->transform().position();
  for (int i = 0; i < 100; ++i) {
    Steps(1);
    float now = spinOf(car.wheels[RL]);
    spun += std::remainder(now - last, 2.0f * kPi);
    last = now;
    distance += glm::length(car.root->transform().position() - lastPos);
    lastPos = car.root->transform().position();
  }
  Figure("pose: distance rolled (m)", distance);
  Figure("pose: spin angle × r (m)", spun * kRadius);
  EXPECT_NEAR(spun * kRadius, distance, distance * 0.01f);

  Car lifted = MakeCar(Vec3(10, 3, 0));
  lifted.rb->isKinematic = true;
  lifted.wheels[FR]->motorTorque = -100;
  Steps(10);
  Figure("pose: rpm after 0.2 s of -100 N·m", lifted.wheels[FR]->rpm());
  EXPECT_LT(lifted.wheels[FR]->rpm(), 0.0f);
}

// With sleeping on, a parked car sleeps and a motor torque wakes it within one step.
TEST_F(WheelTest, MotorTorqueWakesASleepingCar) {
  Ground();
  Car car = MakeCar(Vec3(0, kRestHeight + 0.01f, 0), math::Identity(), 0.15f);
  int steps = 0;
  while (!car.rb->IsSleeping() && steps < 1000) {
    Steps(1);
    ++steps;
  }
  Figure("wake: steps until asleep", steps);
  ASSERT_TRUE(car.rb->IsSleeping());
  Vec3 start = car.root->transform().position();
  car.Motor({RL, RR}, 800);
  Steps(1);
  Figure("wake: speed one step after the torque (m/s)", car.speed());
  Figure("wake: moved in that step (m)", glm::length(car.root->transform().position() - start));
  EXPECT_FALSE(car.rb->IsSleeping());
  EXPECT_GT(car.speed(), 0.01f);
  EXPECT_GT(glm::length(car.root->transform().position() - start), 0.0f);
}

// The solver holds 16 wheels a body. A 17th is a broken scene: a build with GW_ASSERTS stops at
// it; a release build drives on the first 16, ignores the rest and says so once, naming the body.
// Six wheels fill one group of four lanes and half of a second: the lanes and tyre rows past
// the last wheel must push nothing. The car rests still and level on a sixth of its weight a
// wheel, and driven on all six accelerates as six wheels' torque moves it.
TEST_F(WheelTest, SixWheelsRestAndAccelerateAsSix) {
  constexpr int kWheels = 6;
  constexpr float kTorque = 300.0f;  // N·m a wheel, well inside the grip
  Ground();
  Entity* root = Make("Six", Vec3(0, kRestHeight + 0.01f, 0));
  AddBox(root, Vec3(1.8f, 0.6f, 4.2f), Vec3(0, 0.6f, 0));
  Rigidbody* rb = AddBody(root, kMass);
  rb->angularDrag = 0;
  rb->sleepThreshold = 0;
  rb->SetCenterOfMass(Vec3(0, 0.35f, 0));
  std::vector<WheelCollider*> wheels;
  for (int i = 0; i < kWheels; ++i) {
    Entity* w = Make("W" + std::to_string(i), Vec3(0), math::Identity(), &root->transform());
    w->transform().SetLocalPosition(Vec3(i % 2 == 0 ? -0.8f : 0.8f, 0, 1.3f * static_cast<float>(1 - i / 2)));
    auto* wc = w->AddComponent<WheelCollider>();
    wc->center = Vec3(0, 0.45f, 0);
    wc->ConfigureVehicleSubsteps(5, 20, 20);
    wheels.push_back(wc);
  }
  Seconds(2);
  const Vec3 start = root->transform().position();
  Seconds(5);
  const Vec3 drift = root->transform().position() - start;
  const float expected = 0.4f * 0.3f + kMass * kG / (kWheels * 50000.0f);
  float worst = 0;
  for (auto* w : wheels) {
    EXPECT_TRUE(w->isGrounded());
    Vec3 p;
    Quat q;
    w->GetWorldPose(p, q);
    const float compression = 0.3f - glm::dot(w->transform().TransformPoint(w->center) - p, w->transform().up());
    worst = std::max(worst, std::abs(compression - expected));
  }
  const float tilt = 1.0f - glm::dot(root->transform().up(), math::kUp);
  Figure("six: drift over 5 s (m)", glm::length(drift));
  Figure("six: worst compression error (m)", worst);
  Figure("six: tilt (1 - cos)", tilt);
  EXPECT_LT(glm::length(drift), 0.001f);
  EXPECT_LT(worst, 0.002f);
  EXPECT_LT(tilt, 1e-5f);

  for (auto* w : wheels) w->motorTorque = kTorque;
  Seconds(3);
  const float v = glm::dot(rb->velocity(), root->transform().forward());
  const float a = kWheels * kTorque / kRadius / (kMass + kWheels * kWheelInertia / (kRadius * kRadius));
  Figure("six: v(3 s) (m/s)", v);
  Figure("six: expected (m/s)", a * 3.0f);
  EXPECT_NEAR(v, a * 3.0f, 0.03f * a * 3.0f);
}

TEST_F(WheelTest, MoreWheelsThanTheSolverHoldsAreReportedOnce) {
  constexpr int kWheels = 17;
  Ground();
  Entity* train = Make("Train", Vec3(0, kRestHeight + 0.01f, 0));
  AddBox(train, Vec3(1.8f, 0.6f, 40), Vec3(0, 0.6f, 0));
  AddBody(train, kMass)->sleepThreshold = 0;
  std::vector<WheelCollider*> wheels;
  for (int i = 0; i < kWheels; ++i) {
    Entity* w = Make("W" + std::to_string(i), Vec3(0), math::Identity(), &train->transform());
    w->transform().SetLocalPosition(Vec3(i % 2 == 0 ? -0.8f : 0.8f, 0, -19.0f + 2.375f * static_cast<float>(i)));
    auto* wc = w->AddComponent<WheelCollider>();
    wc->center = Vec3(0, 0.45f, 0);
    wheels.push_back(wc);
  }
#if defined(GW_ASSERTS)
  EXPECT_DEATH(Steps(1), "more wheels on one body than the wheel solver holds");
#else
  LogCapture log;
  Steps(50);
  world.ExpectErrors({"wheel colliders on one rigid body, it holds 16"});
  EXPECT_EQ(log.ErrorCount(), 1);
  ASSERT_EQ(log.lines().size(), 1u);
  EXPECT_EQ(log.lines()[0].context, "Train");
  EXPECT_NE(log.lines()[0].text.find("17 wheel colliders"), std::string::npos);
  for (int i = 0; i < kWheels - 1; ++i) EXPECT_TRUE(wheels[static_cast<std::size_t>(i)]->isGrounded()) << i;
  EXPECT_FALSE(wheels.back()->isGrounded());
#endif
}

}  // namespace
}  // namespace gw::testing
