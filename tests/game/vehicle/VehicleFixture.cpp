/*
 * Builds the cars the vehicle tests run on. BareCar assembles a controller and its wheels entity
 * by entity and lets a test write motion and input straight into it, while TestGround loads a
 * scene and finds the controller there. Both constructors register the types before they put
 * anything into the world.
 */
#include "VehicleFixture.h"

#include "platform/audio/PlatformAudioTypes.h"
#include "platform/core/Entity.h"
#include "platform/physics/PhysicsTypes.h"
#include "platform/physics/WheelCollider.h"
#include "platform/render/RenderTypes.h"

namespace gw {
void RegisterVehicleTypes();
}

namespace gw::testing {

void RegisterVehicleTestTypes() {
  RegisterPlatformPhysicsTypes();
  RegisterPlatformAudioTypes();
  RegisterPlatformRenderTypes();
  RegisterVehicleTypes();
}

BareCar::BareCar(int axles) {
  RegisterVehicleTestTypes();
  root = world.CreateEntity("Car");
  car = root->AddComponent<VehicleController>();
  car->SetEnabled(false);  // stepped by hand: the world must not run the drive step too
  for (int i = 0; i < axles; ++i) {
    vehicle::AxleInfo axle;
    for (vehicle::WheelInfo* wheel : {&axle.leftWheel, &axle.rightWheel}) {
      Entity* e = world.CreateEntity("Wheel", &root->transform());
      auto* collider = e->AddComponent<WheelCollider>();
      collider->radius = 0.5f;
      wheel->collider = collider;
      wheel->visual = &world.CreateEntity("Model", &root->transform())->transform();
    }
    // The list stores a copy, so both wheels must be filled in by now.
    car->axleInfos.push_back(axle);
  }
  car->motorAxleCount = axles;
}

// A velocity of -3 gives speed 3 and direction -1; zero gives direction 1, unlike SetThrottle,
// where it gives 0.
void BareCar::SetMotion(float velocity, float previousSpeed) {
  car->velocity = velocity;
  car->speed = velocity < 0 ? -velocity : velocity;
  car->direction = velocity < 0 ? -1 : 1;
  car->previousSpeed = previousSpeed;
}

void BareCar::SetThrottle(float y) {
  car->inputs.yAxis = y;
  car->inputs.direction = y > 0 ? 1.0f : (y < 0 ? -1.0f : 0.0f);
}

TestGround::TestGround(const std::string& extraEntities) {
  RegisterVehicleTestTypes();
  if (extraEntities.empty()) {
    world.LoadScene("testground");
  } else {
    world.LoadSceneText(extraEntities, "testground-variant.json");
  }
  car = FindObjectOfType<VehicleController>();
}

// A frame may run no physics step, so frames are run until the counter moves; if it cannot move,
// this does not return.
void TestGround::StepPhysics() {
  uint64_t before = world.engine().time().fixedStepCount;
  while (world.engine().time().fixedStepCount == before) world.Step();
}

}  // namespace gw::testing
