#pragma once
// Parks a melee enemy: deactivates it and keeps it inactive until the player car comes within
// the spawn distance, then wakes it. Acts once, from its first frame; placed as a child of the
// enemy (in its template, or by SpawnManager::DespawnAI).
#include "platform/core/Component.h"
#include "platform/core/Object.h"

namespace gw {

class AIDespawner : public Component {
  GW_COMPONENT(AIDespawner, Component)

  Ref<Entity> aiControllerEntity;  // the parked enemy
  float spawnDistance = 50;        // replaced before the first frame by the level's value, m
  Ref<Transform> myTransform;      // own transform
  Ref<Transform> playerTransform;  // the player car's transform

  void DespawnAI();
  void CheckDistance();

  void Start() override;

  static void Reflect(TypeBuilder<AIDespawner>& t);
};

}  // namespace gw
