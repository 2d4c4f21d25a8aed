#include "vehicle/Turbine.h"

#include "platform/audio/AudioSource.h"
#include "platform/core/Time.h"
#include "vehicle/Engine.h"

namespace gw::vehicle {

void Turbine::Main(const Engine& engine) {
  // Below its threshold the turbo stops dead.
  if (engine.currentRpm <= startRpm) {
    rpm = 0;
    return;
  }
  // Otherwise it chases the engine, scaled to its own range.
  float target = engine.currentRpm * (maxRpm / engine.maxRpm);
  rpm = math::Lerp(rpm, target, Time::fixedDeltaTime() * spinupSpeedMod);
  if (rpm > maxRpm) rpm = maxRpm;
}

void Turbine::Reflect(RecordInfo<Turbine>& r) {
  r.Fields<&Turbine::rpm, &Turbine::spinupSpeedMod, &Turbine::maxRpm, &Turbine::startRpm,
      &Turbine::powerModifier, &Turbine::sound>();
}

}  // namespace gw::vehicle
