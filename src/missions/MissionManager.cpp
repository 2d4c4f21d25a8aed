#include "missions/MissionManager.h"

#include "ads/AdService.h"
#include "platform/core/Entity.h"

namespace gw {

GW_REGISTER(MissionManager)

Static<Ref<MissionManager>> MissionManager::instance{nullptr};

void MissionManager::Reflect(TypeBuilder<MissionManager>& t) {
  t.Fields<&MissionManager::aiDamageEasy, &MissionManager::aiDamageHard,
      &MissionManager::aiHealthEasy, &MissionManager::aiHealthHard,
      &MissionManager::collisionDamadeVolume, &MissionManager::aiHitAudioClip,
      &MissionManager::despawnerEntity, &MissionManager::spawnDistance>();
}

void MissionManager::Awake() {
  instance = this;
  AdService::InitAd();
}

}  // namespace gw
