#pragma once
// Exhaust smoke: faster, darker and denser as the engine revs.
#include "platform/core/Object.h"
#include "platform/core/Reflect.h"

namespace gw {
class ParticleSystem;
class VehicleController;
}  // namespace gw

namespace gw::vehicle {

struct Smoke {
  Ref<ParticleSystem> exhaust;  // may be absent

  void Main(VehicleController& controller);

  static void Reflect(RecordInfo<Smoke>& r);
};

}  // namespace gw::vehicle
