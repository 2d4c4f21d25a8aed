// The same scene with the same inputs gives the same trajectories, bit for bit.
#include <cstring>
#include <ios>

#include "PhysicsFixture.h"
#include "platform/physics/WheelCollider.h"

namespace gw::testing {
namespace {

uint64_t Mix(uint64_t h, const void* data, std::size_t n) {
  const auto* p = static_cast<const unsigned char*>(data);
  for (std::size_t i = 0; i < n; ++i) h = (h ^ p[i]) * 1099511628211ull;  // FNV-1a
  return h;
}

// Crates tumbling onto each other, a car driving and steering through them, a trigger.
uint64_t RunScene() {
  World world;
  RegisterPlatformPhysicsTypes();
  Scene& scene = world.scene();
  Entity* ground = scene.CreateEntity("Ground");
  ground->transform().SetPosition(Vec3(0, -0.5f, 0));
  ground->AddComponent<BoxCollider>()->size = Vec3(200, 1, 200);
  std::vector<Entity*> moving;
  for (int i = 0; i < 12; ++i) {
    Entity* e = scene.CreateEntity("Crate" + std::to_string(i));
    e->transform().SetPositionAndRotation(Vec3(static_cast<float>(i % 3) * 0.7f, 1.0f + static_cast<float>(i) * 1.1f, 8.0f),
                                          math::Euler(static_cast<float>(i) * 17.0f, static_cast<float>(i) * 31.0f, 0));
    if (i % 2) e->AddComponent<CapsuleCollider>(); else e->AddComponent<BoxCollider>();
    e->AddComponent<Rigidbody>()->mass = 20.0f + static_cast<float>(i);
    moving.push_back(e);
  }
  Entity* car = scene.CreateEntity("Car");
  car->transform().SetPosition(Vec3(0, 0.12f, -10));
  car->AddComponent<BoxCollider>()->size = Vec3(1.8f, 0.6f, 4.2f);
  car->GetComponent<BoxCollider>()->center = Vec3(0, 0.6f, 0);
  car->GetComponent<BoxCollider>()->ShapeChanged();
  car->AddComponent<Rigidbody>()->mass = 1500.0f;
  std::vector<WheelCollider*> wheels;
  for (int i = 0; i < 4; ++i) {
    Entity* w = scene.CreateEntity("Wheel", &car->transform());
    w->transform().SetLocalPosition(Vec3(i % 2 ? 0.8f : -0.8f, 0, i < 2 ? 1.3f : -1.3f));
    auto* wc = w->AddComponent<WheelCollider>();
    wc->center = Vec3(0, 0.45f, 0);
    wheels.push_back(wc);
  }
  moving.push_back(car);
  uint64_t h = 1469598103934665603ull;
  for (int step = 0; step < 300; ++step) {
    for (int i = 2; i < 4; ++i) wheels[static_cast<std::size_t>(i)]->motorTorque = step < 150 ? 600.0f : -300.0f;
    wheels[0]->steerAngle = wheels[1]->steerAngle = step > 100 ? 15.0f : 0.0f;
    world.Step(1);
    for (Entity* e : moving) {
      Vec3 p = e->transform().position();
      Quat q = e->transform().rotation();
      h = Mix(h, &p, sizeof p);
      h = Mix(h, &q, sizeof q);
    }
    for (auto* w : wheels) {
      float rpm = w->rpm();
      h = Mix(h, &rpm, sizeof rpm);
    }
  }
  return h;
}

// The hash of the scene above as the engine plays it today. A change to physics, the wheel
// model or the frame that moves anything by one bit changes it; so does a change in the order
// of floating-point work (the wheel solver's vector algebra). If that change is meant, put the
// new value here in the same commit and say why in its message.
constexpr uint64_t kExpectedTrajectoryHash = 0x8e5498321d999791ull;

TEST(DeterminismTest, SameInputsSameTrajectory) {
  uint64_t first = RunScene();
  uint64_t second = RunScene();
  EXPECT_EQ(first, second);
  EXPECT_EQ(first, kExpectedTrajectoryHash) << std::hex << "trajectory hash 0x" << first;
}

}  // namespace
}  // namespace gw::testing
