#pragma once
// Doubles a weapon model, mirrored, when the stored upgrade level of that weapon is above 1. The
// car and weapon numbers come from the names above it: "car" N three levels up, "W" M the parent.
#include "platform/core/Component.h"

namespace gw {

class TwinWeaponMount : public Component {
  GW_COMPONENT(TwinWeaponMount, Component)

  void Start() override;
  void Set2W();

  static void Reflect(TypeBuilder<TwinWeaponMount>& t);
};

}  // namespace gw
