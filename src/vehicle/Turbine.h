#pragma once
// Optional turbo: spins up with the engine and adds torque in proportion to its speed.
#include "platform/core/Object.h"
#include "platform/core/Reflect.h"

namespace gw {
class AudioSource;
}

namespace gw::vehicle {

struct Engine;

struct Turbine {
  float rpm = 0;                // turbo speed
  float spinupSpeedMod = 0.5f;  // fraction of the gap to the target speed closed per second
  float maxRpm = 100000;        // highest turbo speed
  float startRpm = 0;           // engine speed that must be exceeded before the turbo spins
  float powerModifier = 0.3f;   // extra torque fraction at full turbo speed
  Ref<AudioSource> sound;       // turbo whine

  // Follows the engine speed the engine was left at by the previous step.
  void Main(const Engine& engine);

  static void Reflect(RecordInfo<Turbine>& r);
};

}  // namespace gw::vehicle
