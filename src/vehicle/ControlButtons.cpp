#include "vehicle/ControlButtons.h"

#include "platform/core/Entity.h"

namespace gw {

GW_REGISTER(ControlButtons)

void ControlButtons::Reflect(TypeBuilder<ControlButtons>& t) {
  t.Field("gasButton", &ControlButtons::gasButton)
      .Field("brakeButton", &ControlButtons::brakeButton)
      .Field("leftButton", &ControlButtons::leftButton)
      .Field("rightButton", &ControlButtons::rightButton)
      .Field("steeringWheel", &ControlButtons::steeringWheel)
      .Field("handbrakeButton", &ControlButtons::handbrakeButton)
      .Field("boostButton", &ControlButtons::boostButton);
}

}  // namespace gw
