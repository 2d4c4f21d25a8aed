#pragma once
// Keeps its entity on the player car, turned with the car's heading only: it stays level when
// the car climbs or rolls.
#include "platform/core/Component.h"
#include "platform/core/Object.h"

namespace gw {

class PlayerYawFollower : public Component {
  GW_COMPONENT(PlayerYawFollower, Component)

  Ref<Transform> pTranfsorm;   // the player car's transform, taken before the first frame
  Ref<Transform> myTranfsorm;  // own transform

  void Start() override;
  void Update() override;

  static void Reflect(TypeBuilder<PlayerYawFollower>& t);
};

}  // namespace gw
