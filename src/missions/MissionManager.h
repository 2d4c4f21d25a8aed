#pragma once
// The level's mission manager. It registers itself and holds the level's shared settings that
// other components read at their own start (hit sound, collision-sound floor, wake-up distance,
// despawner template). On a career level it also manages the missions under the entity
// "Missions": it hides all but the selected one, shows the current and the open additive
// missions, restarts a mission from its template, puts the player's car back on the start point
// with a short stop, and fits the car for a mission.
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/audio/AudioClip.h"
#include "platform/core/Component.h"
#include "platform/core/Routine.h"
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

  Ref<Entity> carShadow;        // template of the car's shadow, cloned by OnEnable1
  int cMissionId = 0;           // the selected mission's number (set by HideMissionsExcept)
  Ref<Entity> currentMission;   // the selected mission entity
  bool d = false;               // the first refresh of the mission lists has happened
  float distance = 8.17f;       // chase camera distance for the "Car4" model
  float height = 4.14f;         // chase camera height for the "Car4" model
  float heightOffset = 0.75f;   // chase camera look-at height for the "Car4" model
  std::vector<Ref<Entity>> missionsList;  // templates: entry N - 1 is mission N's
  Ref<Entity> playerCar;        // the player car, taken by OnEnable1
  std::vector<Ref<Entity>> sceneAdditiveMissionsList;  // additive missions under "Missions"
  std::vector<Ref<Entity>> sceneMissionsList;          // normal missions under "Missions"

  void Awake() override;

  void OnEnable1();
  void HideMissionsExcept(int m);
  void HideAdditiveMissionsExcept(int m);
  void ShowAllMissions();
  void RestartMission();
  Routine StopPlayer();
  static int GetAIDFromName(std::string_view a);
  static void RestartPlayer();

  // "Mission_" followed by the number.
  static std::string MissionName(int m);

  static void Reflect(TypeBuilder<MissionManager>& t);

 private:
  void RefreshMissionList();
  Entity* FindMission(int m) const;
};

}  // namespace gw
