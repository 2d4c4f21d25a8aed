#pragma once
// The level's mission manager. Here: its registration and the level's shared settings that other
// components read at their own start (hit sound, collision-sound floor, wake-up distance,
// despawner template).
#include <memory>

#include "platform/audio/AudioClip.h"
#include "platform/core/Component.h"
#include "platform/core/Static.h"
#include "platform/core/Object.h"

namespace gw {

class MissionManager : public Component {
  GW_COMPONENT(MissionManager, Component)

  static Static<Ref<MissionManager>> instance;  // the live instance
  float aiDamageEasy = 0.75f;  // enemy damage factor, easy difficulty (scene 0.1..2; not applied)
  float aiDamageHard = 1.5f;
  float aiHealthEasy = 0.75f;  // enemy health factor, easy difficulty (scene 0.1..2; not applied)
  float aiHealthHard = 1.5f;
  float collisionDamadeVolume = 10;  // impact speed of the loudest car hit (scene 5..20)
  std::shared_ptr<AudioClip> aiHitAudioClip;  // an enemy's hit on the player car
  Ref<Entity> despawnerEntity;  // template cloned by the spawn manager
  float spawnDistance = 50;     // metres within which enemy zones fire and parked enemies wake

  void Awake() override;

  static void Reflect(TypeBuilder<MissionManager>& t);
};

}  // namespace gw
