#pragma once
// Where the on-screen driving controls are. The four direction buttons carry a HoldButtonAxis;
// the others are laid out in the scene but not driven by the car.
#include "platform/core/Component.h"

namespace gw {

class ControlButtons : public Component {
  GW_COMPONENT(ControlButtons, Component)

  Ref<Entity> gasButton;
  Ref<Entity> brakeButton;
  Ref<Entity> leftButton;
  Ref<Entity> rightButton;
  Ref<Entity> steeringWheel;
  Ref<Entity> handbrakeButton;
  Ref<Entity> boostButton;

  static void Reflect(TypeBuilder<ControlButtons>& t);
};

}  // namespace gw
