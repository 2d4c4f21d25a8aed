#include "vehicle/WheelInfo.h"

#include "platform/core/Entity.h"
#include "platform/physics/WheelCollider.h"

namespace gw::vehicle {

void WheelInfo::Reflect(RecordInfo<WheelInfo>& r) {
  r.Field("collider", &WheelInfo::collider)
      .Field("visual", &WheelInfo::visual)
      .Field("torque", &WheelInfo::torque)
      .Field("brakeTorque", &WheelInfo::brakeTorque)
      .Field("slip", &WheelInfo::slip);
}

}  // namespace gw::vehicle
