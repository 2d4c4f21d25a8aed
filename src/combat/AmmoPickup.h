#pragma once
// Rounds lying in the level: the car drives through, every weapon gains addBullets percent of
// its starting rounds, the pickup's effect is let go and the pickup vanishes.
#include "platform/core/Component.h"

namespace gw {

class AmmoPickup : public Component {
  GW_COMPONENT(AmmoPickup, Component)

  int addBullets = 20;  // percent of the starting rounds (0..100)
  bool a = true;        // still there to take

  void OnTriggerEnter(Collider& other) override;
  void TakeAmmo();

  static void Reflect(TypeBuilder<AmmoPickup>& t);
};

}  // namespace gw
