/*
 * OnPress only stores the flag; the per-frame step is HoldButtonAxis::Ramp, so both button kinds
 * ramp and clamp alike.
 */
#include "vehicle/PressAxis.h"

#include "platform/core/Time.h"
#include "vehicle/HoldButtonAxis.h"

namespace gw {

GW_REGISTER(PressAxis)

void PressAxis::Update() { HoldButtonAxis::Ramp(input, pressing, sensitivity, Time::deltaTime()); }

void PressAxis::Reflect(TypeBuilder<PressAxis>& t) {
  t.Fields<&PressAxis::input, &PressAxis::sensitivity, &PressAxis::pressing>()
      .Methods<&PressAxis::OnPress>();
}

}  // namespace gw
