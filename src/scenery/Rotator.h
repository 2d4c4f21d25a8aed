#pragma once
// Turns its entity about its local vertical axis at a steady rate.
#include "platform/core/Component.h"
#include "platform/core/Object.h"

namespace gw {

class Rotator : public Component {
  GW_COMPONENT(Rotator, Component)

  Ref<Transform> myTransform;  // own transform, taken before the first frame
  int rSpeed = 100;            // degrees per second

  void Start() override;
  void Update() override;

  static void Reflect(TypeBuilder<Rotator>& t);
};

}  // namespace gw
