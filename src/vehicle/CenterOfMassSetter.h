#pragma once
// Puts its rigid body's centre of mass where the scene says, once, before the first frame.
#include "platform/core/Component.h"

namespace gw {

class CenterOfMassSetter : public Component {
  GW_COMPONENT(CenterOfMassSetter, Component)

  Vec3 com{0};  // in the rigid body's local frame

  void Start() override;

  static void Reflect(TypeBuilder<CenterOfMassSetter>& t);
};

}  // namespace gw
