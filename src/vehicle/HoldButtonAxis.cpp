#include "vehicle/HoldButtonAxis.h"

#include <algorithm>

#include "platform/core/Time.h"

namespace gw {

GW_REGISTER(HoldButtonAxis)

void HoldButtonAxis::Ramp(float& value, bool held, float rate, float frameTime) {
  // 1.
  if (held)
    value += frameTime * rate;
  else
    value -= frameTime * rate;
  // 2.
  value = std::clamp(value, 0.0f, 1.0f);
}

void HoldButtonAxis::Update() { Ramp(input, pressing, sensitivity, Time::deltaTime()); }

void HoldButtonAxis::Reflect(TypeBuilder<HoldButtonAxis>& t) {
  t.Field("input", &HoldButtonAxis::input)
      .Field("sensitivity", &HoldButtonAxis::sensitivity)
      .Field("pressing", &HoldButtonAxis::pressing)
      .Method<&HoldButtonAxis::Press>("Press")
      .Method<&HoldButtonAxis::Release>("Release");
}

}  // namespace gw
