#include "vehicle/Transmission.h"

#include <cmath>

#include "platform/core/Time.h"
#include "platform/physics/WheelCollider.h"
#include "vehicle/VehicleController.h"

namespace gw::vehicle {

namespace {
constexpr float kRpmToRadPerSec = 0.10472f;
}

void Transmission::Main(VehicleController& controller) {
  // Mean speed of the powered axles, from the previous drive step. The dashboard never lets the
  // last powered axle go, so the count is never 0 here.
  float sum = 0;
  for (const AxleInfo& axle : controller.axleInfos)
    if (axle.motor) sum += axle.axleRpm;
  float mean = sum / static_cast<float>(controller.motorAxleCount);
  // The engine speed the wheels impose through this gear; negative in reverse.
  toEngineRpm = mean * gearRatios[static_cast<std::size_t>(gear)] * finalGearRatio;
  // Torque at the wheels. Only reverse cuts out when over-revved; forward gears let the
  // engine speed clamp instead.
  if (isShifting)
    toWheelTorque = 0;
  else if (std::abs(toEngineRpm) > controller.engine.maxRpm && gear == 0)
    toWheelTorque = 0;
  else
    toWheelTorque = fromEngineTorque * finalGearRatio * gearRatios[static_cast<std::size_t>(gear)];
  float dt = Time::fixedDeltaTime();
  // A gear change lasts `shiftDuration`, and blocks further changes while it runs.
  if (isShifting) {
    shiftTimer += dt;
    isDisabled = true;
    if (shiftTimer > shiftDuration) isShifting = false;
  } else {
    shiftTimer = 0;
  }
  // Changes stay blocked for `shiftDisableDuration`, counted from the step that blocked them.
  if (isDisabled) {
    disableTimer += dt;
    if (disableTimer > shiftDisableDuration) isDisabled = false;
  } else {
    disableTimer = 0;
  }
  float d = controller.inputs.direction;
  float v = controller.velocity;
  float s = controller.speed;
  // Rolling backwards with no input: reverse, whatever was engaged.
  if (d == 0 && v < 0) {
    gear = 0;
    isShifting = true;
  }
  // Then by the gear now engaged. A shift attempt's result becomes `isShifting`, so a refused
  // attempt also ends a change in progress.
  if (gear >= 2) {
    if (d < 0) {
      if (v < 0.4f) {
        gear = 0;
        isShifting = true;
      }
    } else {
      const AxleInfo* first = controller.axleInfos.empty() ? nullptr : &controller.axleInfos.front();
      const WheelCollider* wheel = first ? first->leftWheel.collider.get() : nullptr;
      if (!wheel) return controller.ReportSceneError("first axle's left wheel collider");
      float r = wheel->radius;
      float loadFactor = 1.0f + controller.engine.load / 10.0f;
      float ratio = gearRatios[static_cast<std::size_t>(gear)];
      float up = static_cast<float>(shiftUpRpm) * loadFactor / finalGearRatio / ratio * r * kRpmToRadPerSec;
      float down = static_cast<float>(shiftDownRpm) * loadFactor / finalGearRatio / ratio * r * kRpmToRadPerSec;
      if (s > up && s > 4.0f)
        isShifting = ShiftUp();
      else if (s < down)
        isShifting = ShiftDown();
    }
  } else if (gear == 0) {
    if (d > 0) isShifting = ShiftUp();
  } else {
    if (d > 0) isShifting = ShiftUp();
    // Deliberate: ShiftDown always refuses in neutral, so a backward input here only clears
    // `isShifting`. Reverse from neutral is taken below, and only at walking pace.
    if (d < 0) isShifting = ShiftDown();
  }
  // No input and the wheels barely turning: neutral. In reverse `toEngineRpm` is negative, so
  // letting go of the stick in reverse always drops to neutral.
  if (gear != 1 && toEngineRpm < 400.0f && d == 0) {
    gear = 1;
    isShifting = true;
  }
  // Backward input from neutral at walking pace: reverse.
  if (gear == 1 && d < 0 && v < 1.0f) {
    gear = 0;
    isShifting = true;
  }
}

bool Transmission::ShiftUp() {
  if (!isShifting && !isDisabled && gear < static_cast<int>(gearRatios.size()) - 1) {
    gear += 1;
    return true;
  }
  return false;
}

bool Transmission::ShiftDown() {
  if (!isShifting && !isDisabled && gear >= 3) {
    gear -= 1;
    return true;
  }
  return false;
}

void Transmission::Reflect(RecordInfo<Transmission>& r) {
  r.Fields<&Transmission::toEngineRpm, &Transmission::shiftUpRpm, &Transmission::shiftDownRpm,
      &Transmission::gearRatios, &Transmission::finalGearRatio, &Transmission::gear,
      &Transmission::shiftDuration, &Transmission::isShifting, &Transmission::shiftDisableDuration,
      &Transmission::disableTimer, &Transmission::isDisabled, &Transmission::fromEngineTorque,
      &Transmission::toWheelTorque>();
}

}  // namespace gw::vehicle
