#pragma once
// One wheel of an axle: the physical wheel, the model that follows it, and what the drive step
// decided for it this step.
#include "platform/core/Object.h"
#include "platform/core/Reflect.h"

namespace gw {
class WheelCollider;
class Transform;
}  // namespace gw

namespace gw::vehicle {

struct WheelInfo {
  Ref<WheelCollider> collider;  // suspension, tyre, motor/brake torque, steer angle, rpm, pose
  Ref<Transform> visual;        // the wheel model, moved onto the collider's pose every step
  float torque = 0;             // drive torque for this wheel this step, N·m
  float brakeTorque = 0;        // brake torque for this wheel this step, N·m
  bool slip = false;            // found spinning faster than the ground allows this step

  static void Reflect(RecordInfo<WheelInfo>& r);
};

}  // namespace gw::vehicle
