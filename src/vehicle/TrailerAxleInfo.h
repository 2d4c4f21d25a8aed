#pragma once
// A trailer axle: only the wheels' colliders and models are used.
#include "vehicle/WheelInfo.h"

namespace gw::vehicle {

struct TrailerAxleInfo {
  WheelInfo leftWheel;
  WheelInfo rightWheel;

  static void Reflect(RecordInfo<TrailerAxleInfo>& r);
};

}  // namespace gw::vehicle
