#pragma once
// Engine and turbo sound: pitch follows engine speed with a little jitter, volume follows
// throttle and engine speed.
#include "platform/core/Reflect.h"

namespace gw {
class VehicleController;
}

namespace gw::vehicle {

class Sound {
 public:
  void Main(VehicleController& controller);

  // Working values of the last step, for inspection.
  float OldPitch() const { return oldPitch; }
  float TargetPitch() const { return targetPitch; }
  float TargetVolume() const { return targetVolume; }

  static void Reflect(RecordInfo<Sound>& r);

 private:
  float oldPitch = 0;      // engine pitch when the step began
  float targetPitch = 0;   // pitch aimed at
  float targetVolume = 0;  // volume set
};

}  // namespace gw::vehicle
