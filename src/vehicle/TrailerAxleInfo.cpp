/*
 * Registers both wheels as fields, so each wheel's settings nest under its axle.
 */
#include "vehicle/TrailerAxleInfo.h"

namespace gw::vehicle {

void TrailerAxleInfo::Reflect(RecordInfo<TrailerAxleInfo>& r) {
  r.Fields<&TrailerAxleInfo::leftWheel, &TrailerAxleInfo::rightWheel>();
}

}  // namespace gw::vehicle
