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
  // The turbo runs first, so it sees the engine speed the previous step left.
  if (hasTurbine) turbine.Main(*this);
  // Engine speed from the wheels through the gearbox, within the engine's range.
  currentRpm = std::abs(gearbox.toEngineRpm);
  if (currentRpm < minRpm)
    currentRpm = minRpm;
  else if (currentRpm > maxRpm)
    currentRpm = maxRpm;
  // Torque from the power curve at the speed the gearbox imposes.
  float power = getPowerAtRpm(powerArray, currentRpm);
  gearbox.fromEngineTorque = power * kTorquePerKwRpm / (currentRpm + 1.0f);
  // Boost adds torque in proportion to how fast the turbo spins.
  if (hasTurbine) gearbox.fromEngineTorque *= turbine.rpm / turbine.maxRpm * turbine.powerModifier + 1.0f;
  // A gear change drops the engine to idle before it revs.
  if (gearbox.isShifting) currentRpm = minRpm;
  // Load is the throttle while the car is not gaining speed, falling toward 0 as it picks up
  // pace; reverse input gives no load.
  float a = 0.2f - (controller.speed - controller.previousSpeed) * (1.0f - currentRpm / maxRpm);
  load = std::max(std::clamp(a * 5.0f, 0.0f, 1.0f) * controller.inputs.yAxis, 0.0f);
  // Free revving: what the driver hears before the car moves. It does not feed the torque
  // above and starts afresh from the gearbox next step.
  if (a > 0 && controller.inputs.direction != 0)
    currentRpm += load * 2000.0f / (controller.speed * controller.speed + 2.0f);
  if (currentRpm > maxRpm) currentRpm = maxRpm;
}

float Engine::getPowerAtRpm(const std::array<float, 7>& powers, float rpm) const {
  // Deliberate, do not "fix" into an interpolation: the fraction comes from `currentRpm`, not
  // from `rpm`, and it scales the next entry itself rather than the step to it. So the curve
  // saw-tooths: it climbs through each thousand toward entry i plus entry i + 1 and drops back
  // to entry i at every whole thousand (2999 rpm gives 139.92 kW, 3000 gives 80 on the default
  // curve). The cars were tuned on this curve; the only caller passes `currentRpm` as `rpm`.
  // Entry 5 is the last start, so speeds of 6000 and above still read entries 5 and 6.
  auto i = static_cast<std::size_t>(std::clamp(std::floor(rpm / 1000.0f), 0.0f, 5.0f));
  float f = std::fmod(currentRpm, 1000.0f) / 1000.0f;
  return powers[i] + f * powers[i + 1];
}

void Engine::Reflect(RecordInfo<Engine>& r) {
  r.Fields<&Engine::maxRpm, &Engine::currentRpm, &Engine::minRpm, &Engine::load, &Engine::hasTurbine,
      &Engine::sound, &Engine::turbine, &Engine::powerArray>();
}

}  // namespace gw::vehicle
