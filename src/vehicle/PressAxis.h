#pragma once
// A ramped button driven by an explicit press/release call instead of pointer events.
#include "platform/core/Component.h"

namespace gw {

class PressAxis : public Component {
  GW_COMPONENT(PressAxis, Component)

  float input = 0;
  float sensitivity = 5;
  bool pressing = false;

  void OnPress(bool isPressed) { pressing = isPressed; }
  void Update() override;

  static void Reflect(TypeBuilder<PressAxis>& t);
};

}  // namespace gw
