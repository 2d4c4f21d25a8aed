/*
 * Registers the component and exposes its seven entity references to reflection; it has no
 * behaviour of its own.
 */
#include "vehicle/ControlButtons.h"

#include "platform/core/Entity.h"

namespace gw {

GW_REGISTER(ControlButtons)

void ControlButtons::Reflect(TypeBuilder<ControlButtons>& t) {
  t.Fields<&ControlButtons::gasButton, &ControlButtons::brakeButton, &ControlButtons::leftButton,
      &ControlButtons::rightButton, &ControlButtons::steeringWheel, &ControlButtons::handbrakeButton,
      &ControlButtons::boostButton>();
}

}  // namespace gw
