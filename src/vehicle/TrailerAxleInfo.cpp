#include "vehicle/TrailerAxleInfo.h"

namespace gw::vehicle {

void TrailerAxleInfo::Reflect(RecordInfo<TrailerAxleInfo>& r) {
  r.Field("leftWheel", &TrailerAxleInfo::leftWheel).Field("rightWheel", &TrailerAxleInfo::rightWheel);
}

}  // namespace gw::vehicle
