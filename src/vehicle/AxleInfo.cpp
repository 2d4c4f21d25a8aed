/*
 * Exposes the axle's fields to reflection, including the per-step values torque and axleRpm.
 */
#include "vehicle/AxleInfo.h"

namespace gw::vehicle {

void AxleInfo::Reflect(RecordInfo<AxleInfo>& r) {
  r.Fields<&AxleInfo::leftWheel, &AxleInfo::rightWheel, &AxleInfo::motor, &AxleInfo::steering,
      &AxleInfo::steerCoeff, &AxleInfo::torque, &AxleInfo::axleRpm>();
}

}  // namespace gw::vehicle
