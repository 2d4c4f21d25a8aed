/*
 * Pointer events only set a flag; the per-frame update does the moving, scaled by frame time so
 * the ramp lasts equally long at any frame rate.
 */
#include "vehicle/HoldButtonAxis.h"

#include <algorithm>

#include "platform/core/Time.h"

namespace gw {

GW_REGISTER(HoldButtonAxis)

void HoldButtonAxis::Ramp(float& value, bool held, float rate, float frameTime) {
  if (held)
    value += frameTime * rate;
  else
    value -= frameTime * rate;
  // A 0.3 s frame at rate 5 would add 1.5; this stops it at 1.
  value = std::clamp(value, 0.0f, 1.0f);
}

void HoldButtonAxis::Update() { Ramp(input, pressing, sensitivity, Time::deltaTime()); }

void HoldButtonAxis::Reflect(TypeBuilder<HoldButtonAxis>& t) {
  t.Fields<&HoldButtonAxis::input, &HoldButtonAxis::sensitivity, &HoldButtonAxis::pressing>()
      .Methods<&HoldButtonAxis::Press, &HoldButtonAxis::Release>();
}

}  // namespace gw
