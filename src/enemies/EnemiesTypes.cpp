/*
 * Hands the enemy component types to one RegisterTypes call, the shared base AIBase ahead of the
 * kinds built on it, so a caller needs a single function for the group.
 */
#include "enemies/EnemiesTypes.h"

#include "enemies/AIAnimationRelay.h"
#include "enemies/AIBase.h"
#include "enemies/AIDespawner.h"
#include "enemies/ArenaSpawner.h"
#include "enemies/GunnerAI.h"
#include "enemies/GunnerAISounds.h"
#include "enemies/HitFlash.h"
#include "enemies/MeleeAI.h"
#include "enemies/MeleeAISounds.h"
#include "enemies/SpawnManager.h"
#include "enemies/ZoneActivator.h"

namespace gw {
void RegisterEnemiesTypes() {
  RegisterTypes<AIBase, MeleeAI, GunnerAI, AIAnimationRelay, MeleeAISounds, GunnerAISounds, HitFlash, ArenaSpawner,
      ZoneActivator, AIDespawner, SpawnManager>();
}
}  // namespace gw
