#pragma once
// Turns its entity in its local frame at steady rates about x, y and z.
#include "platform/core/Component.h"
#include "platform/core/Math.h"

namespace gw {

class ConstantRotator : public Component {
  GW_COMPONENT(ConstantRotator, Component)

  Vec3 speed{0, 40, 0};  // degrees per second about local x, y, z

  void Update() override;

  static void Reflect(TypeBuilder<ConstantRotator>& t);
};

}  // namespace gw
