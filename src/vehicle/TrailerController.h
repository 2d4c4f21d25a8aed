#pragma once
// A towed trailer: its wheel models follow their colliders, its brakes follow the towing car's,
// and otherwise a token drive torque keeps its wheels from dragging.
#include <vector>

#include "platform/core/Component.h"
#include "vehicle/TrailerAxleInfo.h"

namespace gw {

class Joint;

class TrailerController : public Component {
  GW_COMPONENT(TrailerController, Component)

  std::vector<vehicle::TrailerAxleInfo> trailerAxleInfos;
  float trailerBrakeTorque = 100000;  // N·m for the whole trailer, shared equally by its wheels

  void Start() override;
  void FixedUpdate() override;
  void UpdateWheelVisuals(std::vector<vehicle::TrailerAxleInfo>& axles);
  void UpdateWheel(vehicle::WheelInfo& wheel);

  Entity* Tractor() const;  // the towing car found before the first frame

  static void Reflect(TypeBuilder<TrailerController>& t);

 private:
  float axleNo = 0;     // number of trailer wheels
  Ref<Joint> joint;     // ties the trailer to the towing car
  Ref<Entity> tractor;  // the towing car
};

}  // namespace gw
