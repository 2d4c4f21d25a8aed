#pragma once
// The engine: turns the gearbox's engine speed into torque through a power curve, reports its
// load, and revs freely under throttle so sound and smoke respond before the car moves.
#include <array>

#include "platform/core/Object.h"
#include "platform/core/Reflect.h"
#include "vehicle/Turbine.h"

namespace gw {
class AudioSource;
class VehicleController;
}  // namespace gw

namespace gw::vehicle {

struct Engine {
  float maxRpm = 4200;   // highest engine speed
  float currentRpm = 0;  // engine speed of this step, minRpm..maxRpm
  float minRpm = 700;    // idle, and the engine speed while a gear change is in progress
  float load = 0;        // 0..1
  bool hasTurbine = false;
  Ref<AudioSource> sound;  // engine note
  Turbine turbine;         // only read when hasTurbine
  // Power in kW at k × 1000 rpm, k = 0..6. The loadout rewrites entries 1..6 at session start.
  std::array<float, 7> powerArray{0, 30, 60, 80, 95, 105, 100};

  void Main(VehicleController& controller);

  // Power in kW. The thousand's index comes from `rpm`, the fraction within it from
  // `currentRpm`; Main passes currentRpm so the two agree. The fraction scales the next entry
  // itself, so the curve drops back at every whole thousand: that is the car's character, keep it.
  float getPowerAtRpm(const std::array<float, 7>& powers, float rpm) const;

  static void Reflect(RecordInfo<Engine>& r);
};

}  // namespace gw::vehicle
