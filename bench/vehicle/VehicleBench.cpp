// The drive step (controller and its records, no physics) and a whole physics step with the car
// driving in a circle on the test ground. The drive step should stay within 5 % of the physics.
//
// Beside them, the floor the physics step is measured against: the same ground and chassis in
// bare Bullet, stepped once per physics step, plus the four wheel rays a step casts. Our step
// should cost at most twice that floor. Run them in one process, pinned to one core:
//   taskset -c 0 build/release/bench/vehicle/bench_vehicle
// Instructions per wheel per sub-step (the solver's own figure) come from callgrind, through
// bench/vehicle/count_wheel_instructions.sh.
#include <benchmark/benchmark.h>
#include <btBulletDynamicsCommon.h>

#include <cmath>
#include <memory>

#include "platform/audio/PlatformAudioTypes.h"
#include "platform/core/Entity.h"
#include "platform/physics/PhysicsTypes.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/render/RenderTypes.h"
#include "support/World.h"
#include "vehicle/KeyboardCarInput.h"
#include "vehicle/VehicleController.h"

namespace gw {
void RegisterVehicleTypes();

namespace {

struct DrivingCar {
  DrivingCar() {
    RegisterPlatformPhysicsTypes();
    RegisterPlatformAudioTypes();
    RegisterPlatformRenderTypes();
    RegisterVehicleTypes();
    world.LoadScene("testground");
    car = FindObjectOfType<VehicleController>();
    // Full throttle, full right lock: the car circles at speed and stays on the ground.
    KeyboardCarInput::x = 1;
    KeyboardCarInput::y = 1;
    world.RunSeconds(8);
  }
  testing::World world;
  VehicleController* car = nullptr;
};

// One fixed step's parts: the controller with its records, the physics world, or both (as a
// fixed step runs them, which keeps the car on its circle).
void BM_Step(benchmark::State& state, bool driveStep, bool physicsStep) {
  DrivingCar d;
  PhysicsWorld& physics = PhysicsWorld::Get();
  for (auto _ : state) {
    if (driveStep) d.car->FixedUpdate();
    if (physicsStep) physics.Step(0.02f);
    benchmark::ClobberMemory();
  }
  state.counters["speed"] = d.car->speed;
}
BENCHMARK_CAPTURE(BM_Step, drive_step, true, false);
BENCHMARK_CAPTURE(BM_Step, physics_step_driving, false, true);
BENCHMARK_CAPTURE(BM_Step, fixed_step_driving, true, true);

// The test ground and the car's chassis in bare Bullet: a 400 m box, a 1000 kg box body circling
// at the speed the driving car reaches, held up by nothing (no gravity), and one ray a wheel
// from the top of its travel to the tyre's lowest point, as the wheel solver casts them.
struct BulletFloor {
  static constexpr float kSpeed = 13.0f;   // m/s, the driving car's speed in BM_Step
  static constexpr float kRadius = 15.0f;  // m
  btDefaultCollisionConfiguration config;
  btCollisionDispatcher dispatcher{&config};
  btDbvtBroadphase broadphase;
  btSequentialImpulseConstraintSolver solver;
  btDiscreteDynamicsWorld world{&dispatcher, &broadphase, &solver, &config};
  btBoxShape groundShape{btVector3(200, 0.5f, 200)};
  btCollisionObject ground;
  btBoxShape chassisShape{btVector3(0.9f, 0.35f, 2.1f)};
  btCompoundShape carShape;
  std::unique_ptr<btRigidBody> car;
  float angle = 0;

  BulletFloor() {
    world.setGravity(btVector3(0, -9.81f, 0));
    ground.setCollisionShape(&groundShape);
    ground.setWorldTransform(btTransform(btQuaternion::getIdentity(), btVector3(0, -0.5f, 0)));
    world.addCollisionObject(&ground);
    carShape.addChildShape(btTransform(btQuaternion::getIdentity(), btVector3(0, 0.45f, 0)), &chassisShape);
    btVector3 inertia;
    carShape.calculateLocalInertia(1000, inertia);
    car = std::make_unique<btRigidBody>(btRigidBody::btRigidBodyConstructionInfo(1000, nullptr, &carShape, inertia));
    car->setWorldTransform(btTransform(btQuaternion::getIdentity(), btVector3(kRadius, 0.5f, 0)));
    car->setFlags(car->getFlags() | BT_DISABLE_WORLD_GRAVITY);
    world.addRigidBody(car.get());
    car->setGravity(btVector3(0, 0, 0));
  }

  int Step() {
    angle += 0.02f * kSpeed / kRadius;
    car->setLinearVelocity(btVector3(-std::sin(angle) * kSpeed, 0, std::cos(angle) * kSpeed));
    car->setAngularVelocity(btVector3(0, -kSpeed / kRadius, 0));
    car->activate();
    world.stepSimulation(0.02f, 0, 0.02f);
    int grounded = 0;
    const btTransform& pose = car->getWorldTransform();
    for (int i = 0; i < 4; ++i) {
      btVector3 top = pose * btVector3(i % 2 ? 0.8f : -0.8f, 0, i < 2 ? 1.3f : -1.3f);
      btVector3 bottom = top - pose.getBasis().getColumn(1) * 0.8f;  // travel 0.3 + radius 0.5
      btCollisionWorld::ClosestRayResultCallback cb(top, bottom);
      world.rayTest(top, bottom, cb);
      grounded += cb.hasHit();
    }
    return grounded;
  }
};

void BM_BulletFloor(benchmark::State& state) {
  BulletFloor floor;
  for (int i = 0; i < 50; ++i) floor.Step();
  int grounded = 0;
  for (auto _ : state) grounded = floor.Step();
  state.counters["grounded"] = grounded;
}
BENCHMARK(BM_BulletFloor);

}  // namespace
}  // namespace gw

BENCHMARK_MAIN();
