#include "vehicle/PressAxis.h"

#include "platform/core/Time.h"
#include "vehicle/HoldButtonAxis.h"

namespace gw {

GW_REGISTER(PressAxis)

void PressAxis::Update() { HoldButtonAxis::Ramp(input, pressing, sensitivity, Time::deltaTime()); }

void PressAxis::Reflect(TypeBuilder<PressAxis>& t) {
  t.Field("input", &PressAxis::input)
      .Field("sensitivity", &PressAxis::sensitivity)
      .Field("pressing", &PressAxis::pressing)
      .Method<&PressAxis::OnPress>("OnPress");
}

}  // namespace gw
