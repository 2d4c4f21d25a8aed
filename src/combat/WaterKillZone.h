#pragma once
// Turns a water surface into a trigger volume that wrecks the player car driving into it.
#include "platform/core/Component.h"

namespace gw {

class WaterKillZone : public Component {
  GW_COMPONENT(WaterKillZone, Component)

  void Start() override;
  void OnTriggerEnter(Collider& other) override;

  static void Reflect(TypeBuilder<WaterKillZone>& t);
};

}  // namespace gw
