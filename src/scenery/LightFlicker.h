#pragma once
// Switches the light on its entity on and off every `time` seconds.
#include "platform/core/Component.h"

namespace gw {

class LightFlicker : public Component {
  GW_COMPONENT(LightFlicker, Component)

  float time = 0.05f;  // seconds between switches
  float timer = 0;     // seconds left

  Routine Flicker();

  void Start() override;

  static void Reflect(TypeBuilder<LightFlicker>& t);

 private:
  void Switch();
};

}  // namespace gw
