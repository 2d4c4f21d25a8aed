#include "missions/MissionManager.h"

#include "ads/AdService.h"
#include "platform/core/Entity.h"

namespace gw {

GW_REGISTER(MissionManager)

Ref<MissionManager> MissionManager::instance;

void MissionManager::Reflect(TypeBuilder<MissionManager>& t) {
  t.Field("aiDamageEasy", &MissionManager::aiDamageEasy)
      .Field("aiDamageHard", &MissionManager::aiDamageHard)
      .Field("aiHealthEasy", &MissionManager::aiHealthEasy)
      .Field("aiHealthHard", &MissionManager::aiHealthHard)
      .Field("collisionDamadeVolume", &MissionManager::collisionDamadeVolume)
      .Field("aiHitAudioClip", &MissionManager::aiHitAudioClip)
      .Field("despawnerEntity", &MissionManager::despawnerEntity)
      .Field("spawnDistance", &MissionManager::spawnDistance)
      .Statics([] { instance = nullptr; });
}

void MissionManager::Awake() {
  instance = this;
  AdService::InitAd();
}

}  // namespace gw
