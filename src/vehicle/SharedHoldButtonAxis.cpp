#include "vehicle/SharedHoldButtonAxis.h"

#include "platform/core/Time.h"
#include "vehicle/HoldButtonAxis.h"

namespace gw {

GW_REGISTER(SharedHoldButtonAxis)

float SharedHoldButtonAxis::input = 0;
bool SharedHoldButtonAxis::pressing = false;

void SharedHoldButtonAxis::OnEnable() {
  pressing = false;
  input = 0;
}

void SharedHoldButtonAxis::Update() { HoldButtonAxis::Ramp(input, pressing, sensitivity, Time::deltaTime()); }

void SharedHoldButtonAxis::Reflect(TypeBuilder<SharedHoldButtonAxis>& t) {
  t.Field("sensitivity", &SharedHoldButtonAxis::sensitivity)
      .Method<&SharedHoldButtonAxis::Press>("Press")
      .Method<&SharedHoldButtonAxis::Release>("Release")
      .Statics([] {
        input = 0;
        pressing = false;
      });
}

}  // namespace gw
