#pragma once
// Rear lights: bright when reversing or braking, dim otherwise.
#include "platform/core/Object.h"
#include "platform/core/Reflect.h"

namespace gw {
class Light;
class VehicleController;
}  // namespace gw

namespace gw::vehicle {

struct Lighting {
  Ref<Light> rearLeft;   // may be absent
  Ref<Light> rearRight;  // may be absent

  void Main(VehicleController& controller);

  static void Reflect(RecordInfo<Lighting>& r);
};

}  // namespace gw::vehicle
