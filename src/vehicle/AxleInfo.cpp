#include "vehicle/AxleInfo.h"

namespace gw::vehicle {

void AxleInfo::Reflect(RecordInfo<AxleInfo>& r) {
  r.Field("leftWheel", &AxleInfo::leftWheel)
      .Field("rightWheel", &AxleInfo::rightWheel)
      .Field("motor", &AxleInfo::motor)
      .Field("steering", &AxleInfo::steering)
      .Field("steerCoeff", &AxleInfo::steerCoeff)
      .Field("torque", &AxleInfo::torque)
      .Field("axleRpm", &AxleInfo::axleRpm);
}

}  // namespace gw::vehicle
