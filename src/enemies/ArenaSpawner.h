#pragma once
// Brings enemies and supply crates into the arena at spawn points outside the screen, up to its
// caps. The live counts are statics shared by every spawner, enemy and crate of the scene.
#include "platform/core/Component.h"
#include "platform/core/Static.h"

namespace gw {

class ArenaSpawner : public Component {
  GW_COMPONENT(ArenaSpawner, Component)

  static Static<int> aiC;   // enemies alive: raised at each spawn, lowered by every enemy death
  static Static<int> boxC;  // crates in the level: raised at each spawn, lowered by each pickup

  static void Reflect(TypeBuilder<ArenaSpawner>& t);
};

}  // namespace gw
