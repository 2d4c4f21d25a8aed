/*
 * Reflects a wheel's references and per-step results; a field added to the struct stays
 * unreflected until listed here.
 */
#include "vehicle/WheelInfo.h"

#include "platform/core/Entity.h"
#include "platform/physics/WheelCollider.h"

namespace gw::vehicle {

void WheelInfo::Reflect(RecordInfo<WheelInfo>& r) {
  r.Fields<&WheelInfo::collider, &WheelInfo::visual, &WheelInfo::torque, &WheelInfo::brakeTorque,
      &WheelInfo::slip>();
}

}  // namespace gw::vehicle
