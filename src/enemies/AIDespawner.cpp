/*
 * Trades places with the enemy in the hierarchy so that its own timer can outlast the enemy's
 * deactivation, then polls the car's distance every second until it can put the enemy back and
 * switch itself off.
 */
#include "enemies/AIDespawner.h"

#include "combat/PlayerHealth.h"
#include "enemies/MeleeAI.h"
#include "missions/MissionManager.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"

namespace gw {

GW_REGISTER(AIDespawner)

void AIDespawner::Reflect(TypeBuilder<AIDespawner>& t) {
  t.Fields<&AIDespawner::aiControllerEntity, &AIDespawner::spawnDistance, &AIDespawner::myTransform,
      &AIDespawner::playerTransform>()
      .Methods<&AIDespawner::DespawnAI, &AIDespawner::CheckDistance>();
}

void AIDespawner::Start() {
  Log::Info("Despawn ", &entity());
  if (MissionManager* mission = MissionManager::instance.get()) spawnDistance = mission->spawnDistance;
  if (MeleeAI* ai = GetComponentInParent<MeleeAI>()) aiControllerEntity = &ai->entity();
  myTransform = &transform();
  if (PlayerHealth* car = PlayerHealth::instance()) playerTransform = &car->transform();
  DespawnAI();
}

void AIDespawner::DespawnAI() {
  Entity* enemy = aiControllerEntity.get();
  if (!enemy) return;
  // Done while still the enemy's child, so distances are measured from where the enemy stands.
  transform().SetLocalPosition(Vec3(0));
  // Leaving the enemy must precede its deactivation, which would otherwise take this child down
  // too.
  transform().SetParent(enemy->transform().parent(), true);
  enemy->SetActive(false);
  enemy->transform().SetParent(&transform(), true);
  CheckDistance();
}

void AIDespawner::CheckDistance() {
  // On the start screen the car is not out yet; the despawner finds it once it is.
  if (!playerTransform)
    if (PlayerHealth* found = PlayerHealth::instance()) playerTransform = &found->transform();
  Transform* car = playerTransform.get();
  Entity* enemy = aiControllerEntity.get();
  if (enemy && car && glm::distance(transform().position(), car->position()) < spawnDistance) {
    // The enemy moves out first, or it would go inactive with this entity.
    enemy->transform().SetParent(transform().parent(), true);
    enemy->SetActive(true);
    entity().SetActive(false);
    return;
  }
  // A missing car only delays waking; a missing enemy ends the polling.
  if (enemy) Invoke("CheckDistance", 1);
}

}  // namespace gw
