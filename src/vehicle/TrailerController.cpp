#include "vehicle/TrailerController.h"

#include "platform/core/Entity.h"
#include "platform/physics/Joint.h"
#include "platform/physics/Rigidbody.h"
#include "platform/physics/WheelCollider.h"
#include "vehicle/VehicleController.h"

namespace gw {

GW_REGISTER(TrailerController)

using vehicle::TrailerAxleInfo;
using vehicle::WheelInfo;

namespace {
constexpr float kRollingTorque = 5.0f;  // just enough that an unbraked trailer wheel never drags
}

void TrailerController::Start() {
  // The towing car is whatever the hitch is fastened to.
  joint = GetComponent<Joint>();
  Rigidbody* towing = joint ? joint->connectedBody.get() : nullptr;
  tractor = towing ? &towing->entity() : nullptr;
  // Despite its name this counts wheels: the trailer's brake torque is shared among them.
  axleNo = 2.0f * static_cast<float>(trailerAxleInfos.size());
}

void TrailerController::FixedUpdate() { UpdateWheelVisuals(trailerAxleInfos); }

void TrailerController::UpdateWheelVisuals(std::vector<TrailerAxleInfo>& axles) {
  for (TrailerAxleInfo& axle : axles) {
    UpdateWheel(axle.leftWheel);
    UpdateWheel(axle.rightWheel);
  }
}

void TrailerController::UpdateWheel(WheelInfo& wheel) {
  WheelCollider* collider = wheel.collider.get();
  if (!collider) return;
  VehicleController::UpdateWheel(wheel);
  // Brake with the car; otherwise roll freely. Braking leaves the last motor torque on: the
  // rolling torque is tiny against the brake.
  Entity* car = tractor.get();
  VehicleController* towing = car ? car->GetComponent<VehicleController>() : nullptr;
  if (!towing) return;  // unhitched: leave the wheel as it is
  if (towing->brake) {
    collider->brakeTorque = trailerBrakeTorque / axleNo;
  } else {
    collider->brakeTorque = 0;
    collider->motorTorque = kRollingTorque;
  }
}

Entity* TrailerController::Tractor() const { return tractor.get(); }

void TrailerController::Reflect(TypeBuilder<TrailerController>& t) {
  t.Fields<&TrailerController::trailerAxleInfos, &TrailerController::trailerBrakeTorque>();
}

}  // namespace gw
