#pragma once
// Folds the four on-screen hold buttons into the two shared driving axes that the car's input
// record reads every physics step.
#include "platform/core/Component.h"
#include "platform/core/Static.h"

namespace gw {

class HoldButtonAxis;

class KeyboardCarInput : public Component {
  GW_COMPONENT(KeyboardCarInput, Component)

  static Static<float> x;  // steering, -1..1
  static Static<float> y;  // throttle, -1..1
  Ref<HoldButtonAxis> w;  // gas
  Ref<HoldButtonAxis> s;  // brake
  Ref<HoldButtonAxis> a;  // left
  Ref<HoldButtonAxis> d;  // right

  void Start() override;
  void Update() override;

  static void Reflect(TypeBuilder<KeyboardCarInput>& t);
};

}  // namespace gw
