#pragma once
// A supply crate dropped under a parachute by the arena spawner. It lands at its first touch of
// anything but an enemy; the car takes it once, in the air or on the ground.
#include "platform/core/Component.h"

namespace gw {

class AmmoDrop : public Component {
  GW_COMPONENT(AmmoDrop, Component)

  int ammo = 125;  // percent of the starting rounds given (125: one and a quarter times them)
  Ref<Entity> parashut;   // the parachute model
  Ref<Entity> particle1;  // landing effect, inactive until it lands
  Ref<Entity> particle2;  // pickup effect, inactive until taken
  bool take = false;      // the car has taken it

  void OnTriggerEnter(Collider& other) override;

  static void Reflect(TypeBuilder<AmmoDrop>& t);
};

}  // namespace gw
