#pragma once
// The driver's input for one physics step: the two shared axes, the throttle direction, and the
// keyboard's drive-mode, anti-lock and brake keys.
#include "platform/core/Reflect.h"

namespace gw {
class VehicleController;
}

namespace gw::vehicle {

struct Inputs {
  float xAxis = 0;      // steering, -1 full left .. 1 full right
  float yAxis = 0;      // throttle, -1 full brake/reverse .. 1 full gas
  float direction = 0;  // sign of yAxis: 1, 0 or -1

  void Main(VehicleController& controller);

  static void Reflect(RecordInfo<Inputs>& r);
};

}  // namespace gw::vehicle
