#include "vehicle/Engine.h"

#include <algorithm>
#include <cmath>

#include "platform/audio/AudioSource.h"
#include "vehicle/VehicleController.h"

namespace gw::vehicle {

namespace {
constexpr float kTorquePerKwRpm = 9549.0f;  // N·m = kW × 9549 / rpm
}

void Engine::Main(VehicleController& controller) {
  Transmission& gearbox = controller.transmission;
  // 1. The turbo sees the engine speed the previous step left.
  if (hasTurbine) turbine.Main(*this);
  // 2. Engine speed from the wheels through the gearbox, within the engine's range.
  currentRpm = std::abs(gearbox.toEngineRpm);
  if (currentRpm < minRpm)
    currentRpm = minRpm;
  else if (currentRpm > maxRpm)
    currentRpm = maxRpm;
  // 3-4. Torque from the power curve.
  float power = getPowerAtRpm(powerArray, currentRpm);
  gearbox.fromEngineTorque = power * kTorquePerKwRpm / (currentRpm + 1.0f);
  // 5.
  if (hasTurbine) gearbox.fromEngineTorque *= turbine.rpm / turbine.maxRpm * turbine.powerModifier + 1.0f;
  // 6. A gear change drops the engine to idle before it revs.
  if (gearbox.isShifting) currentRpm = minRpm;
  // 7-8. Load is the throttle while the car is not gaining speed.
  float a = 0.2f - (controller.speed - controller.previousSpeed) * (1.0f - currentRpm / maxRpm);
  load = std::max(std::clamp(a * 5.0f, 0.0f, 1.0f) * controller.inputs.yAxis, 0.0f);
  // 9. Free revving: what the driver hears before the car moves. It does not feed the torque
  // above and starts afresh from the gearbox next step.
  if (a > 0 && controller.inputs.direction != 0)
    currentRpm += load * 2000.0f / (controller.speed * controller.speed + 2.0f);
  // 10.
  if (currentRpm > maxRpm) currentRpm = maxRpm;
}

float Engine::getPowerAtRpm(const std::array<float, 7>& powers, float rpm) const {
  // 1.
  auto i = static_cast<std::size_t>(std::clamp(std::floor(rpm / 1000.0f), 0.0f, 5.0f));
  // 2.
  float f = std::fmod(currentRpm, 1000.0f) / 1000.0f;
  // 3.
  return powers[i] + f * powers[i + 1];
}

void Engine::Reflect(RecordInfo<Engine>& r) {
  r.Fields<&Engine::maxRpm, &Engine::currentRpm, &Engine::minRpm, &Engine::load, &Engine::hasTurbine,
      &Engine::sound, &Engine::turbine, &Engine::powerArray>();
}

}  // namespace gw::vehicle
