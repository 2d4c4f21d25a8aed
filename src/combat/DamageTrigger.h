#pragma once
// A volume that deals a fixed damage to every enemy or barrel entering it, once per entry.
#include "platform/core/Component.h"

namespace gw {

class DamageTrigger : public Component {
  GW_COMPONENT(DamageTrigger, Component)

  int damage = 2;  // dealt on entry

  void OnTriggerEnter(Collider& other) override;

  static void Reflect(TypeBuilder<DamageTrigger>& t);
};

}  // namespace gw
