#pragma once
// A supply crate dropped under a parachute by the arena spawner. It lands at its first touch of
// anything but an enemy; the car takes it once, in the air or on the ground.
#include "platform/core/Component.h"

namespace gw {

class HealthDrop : public Component {
  GW_COMPONENT(HealthDrop, Component)

  float healt = 25;  // health points given (truncated before it is added)
  Ref<Entity> parashut;   // the parachute model
  Ref<Entity> particle1;  // landing effect, inactive until it lands
  Ref<Entity> particle2;  // pickup effect, inactive until taken
  bool take = false;      // the car has taken it

  void OnTriggerEnter(Collider& other) override;

  static void Reflect(TypeBuilder<HealthDrop>& t);
};

}  // namespace gw
