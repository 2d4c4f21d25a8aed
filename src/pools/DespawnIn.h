#pragma once
// Sends its pooled entity back to its pool a set time after each spawn.
#include "platform/core/Component.h"

namespace gw {

class DespawnIn : public Component {
  GW_COMPONENT(DespawnIn, Component)

  float time = 0;  // seconds between a spawn and the return (scaled time)

  void OnSpawn();     // receiver of the pools' "OnSpawn"
  Routine Destroy();  // waits `time`, then despawns its own entity

  static void Reflect(TypeBuilder<DespawnIn>& t);
};

}  // namespace gw
