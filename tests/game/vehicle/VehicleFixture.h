#pragma once
// Shared set-ups for the vehicle tests: a bare controller whose records can be stepped by hand,
// and the car template on the flat test ground with the real physics.
#include <memory>
#include <string>

#include "support/World.h"
#include "vehicle/VehicleController.h"

namespace gw::testing {

// Registers the platform and vehicle types the tests load from data.
void RegisterVehicleTestTypes();

// A controller with `axles` axles of two wheel colliders of radius 0.5 m, no rigid body and no
// physics stepping: tests set speeds and input on the controller and call the records directly.
struct BareCar {
  explicit BareCar(int axles = 1);
  World world;
  Entity* root = nullptr;
  VehicleController* car = nullptr;
  vehicle::Transmission& gearbox() { return car->transmission; }
  // Speeds as the drive step would have left them.
  void SetMotion(float velocity, float previousSpeed);
  void SetThrottle(float y);
};

// The Car template on the test ground, settled on its wheels.
struct TestGround {
  explicit TestGround(const std::string& extraEntities = "");
  World world;
  VehicleController* car = nullptr;
  // Runs frames until the next physics step has run.
  void StepPhysics();
  // Checks `done` after every physics step, for up to `seconds`; returns whether it came true.
  template <class F>
  bool RunUntil(double seconds, F done) {
    for (double t = 0; t < seconds; t += 0.02) {
      StepPhysics();
      if (done()) return true;
    }
    return false;
  }
};

}  // namespace gw::testing
