// The drive step (controller and its records, no physics) and a whole physics step with the car
// driving in a circle on the test ground. The drive step should stay within 5 % of the physics.
#include <benchmark/benchmark.h>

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

}  // namespace
}  // namespace gw

BENCHMARK_MAIN();
