#pragma once
// Health lying in the level: the car drives through and gains addHealth up to its maximum, the
// pickup's effect is let go and the pickup vanishes.
#include "platform/core/Component.h"

namespace gw {

class HealthPickup : public Component {
  GW_COMPONENT(HealthPickup, Component)

  int addHealth = 20;  // health points (0..100)
  bool a = true;       // still there to take

  void OnTriggerEnter(Collider& other) override;
  void TakeHealth();

  static void Reflect(TypeBuilder<HealthPickup>& t);
};

}  // namespace gw
