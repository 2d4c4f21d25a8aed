// The drive step (controller and its records, no physics) and a whole physics step with the car
// driving in a circle on the test ground. The drive step should stay within 5 % of the physics.
#include <benchmark/benchmark.h>

#include "platform/audio/AudioTypes.h"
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

void BM_DriveStep(benchmark::State& state) {
  DrivingCar d;
  for (auto _ : state) {
    d.car->FixedUpdate();
    benchmark::ClobberMemory();
  }
  state.counters["speed"] = d.car->speed;
}
BENCHMARK(BM_DriveStep);

void BM_PhysicsStepDriving(benchmark::State& state) {
  DrivingCar d;
  PhysicsWorld& physics = PhysicsWorld::Get();
  for (auto _ : state) {
    physics.Step(0.02f);
    benchmark::ClobberMemory();
  }
  state.counters["speed"] = d.car->speed;
}
BENCHMARK(BM_PhysicsStepDriving);

// Both together, as a fixed step runs them, so the car keeps driving its circle.
void BM_FixedStepDriving(benchmark::State& state) {
  DrivingCar d;
  PhysicsWorld& physics = PhysicsWorld::Get();
  for (auto _ : state) {
    d.car->FixedUpdate();
    physics.Step(0.02f);
    benchmark::ClobberMemory();
  }
  state.counters["speed"] = d.car->speed;
}
BENCHMARK(BM_FixedStepDriving);

}  // namespace
}  // namespace gw

BENCHMARK_MAIN();
