#pragma once
// A pair of wheels and what the drive step gives them.
#include "vehicle/WheelInfo.h"

namespace gw::vehicle {

struct AxleInfo {
  WheelInfo leftWheel;
  WheelInfo rightWheel;
  bool motor = true;       // the axle is powered
  bool steering = false;   // the axle steers
  float steerCoeff = 0;    // factor on the steering angle for this axle's wheels
  float torque = 0;        // drive torque of this axle this step, N·m
  float axleRpm = 0;       // mean of |rpm| of its two wheels

  static void Reflect(RecordInfo<AxleInfo>& r);
};

}  // namespace gw::vehicle
