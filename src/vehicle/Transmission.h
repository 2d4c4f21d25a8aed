#pragma once
// Automatic gearbox with reverse (index 0), neutral (1) and forward gears (2..). Runs first in
// the drive step, so it always works on the previous step's speeds, input and engine torque.
#include <vector>

#include "platform/core/Reflect.h"

namespace gw {
class VehicleController;
}

namespace gw::vehicle {

struct Transmission {
  float toEngineRpm = 0;     // engine speed implied by the powered wheels; negative in reverse
  int shiftUpRpm = 2700;     // engine speed for an upward shift at zero load
  int shiftDownRpm = 1400;   // engine speed for a downward shift at zero load
  std::vector<float> gearRatios{-6, 0, 7, 5, 3.7f, 3, 2.6f};
  float finalGearRatio = 3.7f;
  int gear = 0;                // index into gearRatios; a new gearbox starts in reverse
  float shiftDuration = 0.4f;  // s without drive while a change goes through
 private:
  float shiftTimer = 0;  // s since the current change began
 public:
  bool isShifting = false;           // a change is in progress: no torque reaches the wheels
  float shiftDisableDuration = 0.7f; // s after a change starts during which no other is allowed
  float disableTimer = 0;
  bool isDisabled = false;
  float fromEngineTorque = 0;  // written by the engine
  float toWheelTorque = 0;     // all powered wheels together

  void Main(VehicleController& controller);
  bool ShiftUp();    // true when the gear was raised
  bool ShiftDown();  // true when the gear was lowered; never into neutral or reverse

  float ShiftTimer() const { return shiftTimer; }

  static void Reflect(RecordInfo<Transmission>& r);
};

}  // namespace gw::vehicle
