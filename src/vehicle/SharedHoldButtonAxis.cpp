/*
 * Ramps one value for all instances, each at its own sensitivity, so two enabled buttons at 3 move
 * it 6 per second.
 */
#include "vehicle/SharedHoldButtonAxis.h"

#include "platform/core/Time.h"
#include "vehicle/HoldButtonAxis.h"

namespace gw {

GW_REGISTER(SharedHoldButtonAxis)

Static<float> SharedHoldButtonAxis::input{0};
Static<bool> SharedHoldButtonAxis::pressing{false};

// Clears the state for every instance, even if another button is still held.
void SharedHoldButtonAxis::OnEnable() {
  pressing = false;
  input = 0;
}

void SharedHoldButtonAxis::Update() { HoldButtonAxis::Ramp(input, pressing, sensitivity, Time::deltaTime()); }

void SharedHoldButtonAxis::Reflect(TypeBuilder<SharedHoldButtonAxis>& t) {
  t.Fields<&SharedHoldButtonAxis::sensitivity>()
      .Methods<&SharedHoldButtonAxis::Press, &SharedHoldButtonAxis::Release>();
}

}  // namespace gw
