/*
 * Keeps track of the level's missions, selects one, and restarts the mission or the player.
 * RefreshMissionList sorts the children of the "Missions" entity into normal and additive ones by
 * name; the two Hide methods and RestartMission call it, while ShowAllMissions and FindMission use
 * the lists as they were last read. HideMissionsExcept sets cMissionId and currentMission, which
 * RestartMission depends on. OnEnable1 finds the player car, so it has to run before RestartPlayer
 * can move it.
 */
#include "missions/MissionManager.h"

#include <charconv>

#include "ads/AdService.h"
#include "camera/CarCamera.h"
#include "combat/PlayerHealth.h"
#include "missions/StartPoint.h"
#include "platform/core/Engine.h"
#include "platform/core/Entity.h"
#include "platform/core/Log.h"
#include "platform/core/Time.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/Rigidbody.h"
#include "session/CarUpgrades.h"
#include "session/GameManager.h"
#include "session/PlayerData.h"
#include "vehicle/VehicleController.h"

namespace gw {

GW_REGISTER(MissionManager)

Static<Ref<MissionManager>> MissionManager::instance{nullptr};

void MissionManager::Reflect(TypeBuilder<MissionManager>& t) {
  t.Fields<&MissionManager::aiDamageEasy, &MissionManager::aiDamageHard,
      &MissionManager::aiHealthEasy, &MissionManager::aiHealthHard,
      &MissionManager::collisionDamadeVolume, &MissionManager::aiHitAudioClip,
      &MissionManager::despawnerEntity, &MissionManager::spawnDistance, &MissionManager::carShadow,
      &MissionManager::distance, &MissionManager::height, &MissionManager::heightOffset,
      &MissionManager::missionsList>()
      .Methods<&MissionManager::OnEnable1, &MissionManager::HideMissionsExcept,
          &MissionManager::HideAdditiveMissionsExcept, &MissionManager::ShowAllMissions,
          &MissionManager::RestartMission, &MissionManager::StopPlayer>();
}

void MissionManager::Awake() {
  // Set at creation because others read it early: ZoneActivator takes its spawn distance from here
  // in Start.
  instance = this;
  AdService::InitAd();
}

std::string MissionManager::MissionName(int m) { return "Mission_" + std::to_string(m); }

void MissionManager::OnEnable1() {
  GameManager* gm = GameManager::myGameManager.get();
  playerCar = gm ? gm->playerGo.get() : nullptr;
  if (!playerCar) {
    Log::Error("MissionManager: no player car (GameManager.playerGo)", &entity());
    return;
  }
  if (CarUpgrades* upgrades = playerCar->GetComponentInChildren<CarUpgrades>()) upgrades->MyStart();
  // Only a car with "Car4" in its name gets this manager's camera values; with the others the
  // camera keeps its own.
  if (playerCar->name.find("Car4") != std::string::npos) {
    if (CarCamera* cam = FindObjectOfType<CarCamera>()) {
      cam->distance = distance;
      cam->height = height;
      cam->heightOffset = heightOffset;
    }
  }
  if (carShadow)
    Instantiate(*carShadow, carShadow->transform().position(), carShadow->transform().rotation());
}

// Rebuilds both lists from the scene, so clones added since the last call are included. A name
// containing "Additive" anywhere goes to the additive list.
void MissionManager::RefreshMissionList() {
  Entity* missions = FindActiveEntity("Missions");
  sceneMissionsList.clear();
  sceneAdditiveMissionsList.clear();
  // A level without missions has empty lists; every operation on them then does nothing.
  if (!missions) {
    Log::Error("MissionManager: no active entity named \"Missions\"", &entity());
    return;
  }
  int count = missions->transform().childCount();
  for (int i = 0; i < count; ++i) {
    Entity& child = missions->transform().GetChild(i)->entity();
    // Only the first successful read hides the missions. Later reads leave them as they are,
    // otherwise a refresh in mid-game would switch off the mission being played. Without a
    // "Missions" entity `d` stays false, and the hiding waits for the next read.
    if (!d) child.SetActive(false);
    if (child.name.find("Additive") != std::string::npos)
      sceneAdditiveMissionsList.emplace_back(&child);
    else
      sceneMissionsList.emplace_back(&child);
  }
  d = true;
}

// Selecting a mission switches off the box collider it carries.
static void Select(Entity& mission, Ref<Entity>& current) {
  if (BoxCollider* box = mission.GetComponent<BoxCollider>()) box->SetEnabled(false);
  current = &mission;
}

// Makes mission `m` the current one and hides the rest, additive ones included. The match is not
// switched on here: the first refresh hides it with the others, and ShowAllMissions can activate
// it.
void MissionManager::HideMissionsExcept(int m) {
  cMissionId = m;
  RefreshMissionList();
  // A number with no mission leaves none selected, not the one just hidden.
  currentMission = nullptr;
  const std::string name = MissionName(m);
  for (Ref<Entity>& ref : sceneMissionsList) {
    Entity* mission = ref.get();
    if (!mission) continue;
    if (mission->name == name)
      Select(*mission, currentMission);
    else
      mission->SetActive(false);
  }
  for (Ref<Entity>& ref : sceneAdditiveMissionsList)
    if (Entity* mission = ref.get()) mission->SetActive(false);
}

// The counterpart for additive missions: these are matched by the number in their name instead of
// the whole name, and all normal missions are hidden.
void MissionManager::HideAdditiveMissionsExcept(int m) {
  RefreshMissionList();
  for (Ref<Entity>& ref : sceneAdditiveMissionsList) {
    Entity* mission = ref.get();
    if (!mission) continue;
    if (GetAIDFromName(mission->name) == m)
      Select(*mission, currentMission);
    else
      mission->SetActive(false);
  }
  for (Ref<Entity>& ref : sceneMissionsList)
    if (Entity* mission = ref.get()) mission->SetActive(false);
}

// Reads the number out of an additive mission's name. "MissionAdditive_7 (Clone)" loses the
// prefix, then everything from the first space, and "7" gives 7. "MissionAdditive_7b" gives -1,
// because the whole remaining text has to be a number.
int MissionManager::GetAIDFromName(std::string_view a) {
  std::string text(a);
  const std::string prefix = "MissionAdditive_";
  // The search resumes at the same position, since erasing moves the following text there.
  for (std::size_t at = text.find(prefix); at != std::string::npos; at = text.find(prefix, at)) text.erase(at, prefix.size());
  if (std::size_t space = text.find(' '); space != std::string::npos) text.erase(space);
  Log::Info(text);
  int value = 0;
  auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  // A name that does not hold a number reads as no mission (-1) instead of ending the caller.
  if (error != std::errc() || end != text.data() + text.size()) {
    Log::Error("MissionManager: no mission number in the name \"" + std::string(a) + "\"");
    return -1;
  }
  return value;
}

// Activates at most three additive missions whose stored value is -1, and the player's current
// normal mission. It needs lists filled by an earlier refresh.
void MissionManager::ShowAllMissions() {
  int shown = 0;
  for (Ref<Entity>& ref : sceneAdditiveMissionsList) {
    if (shown == 3) break;
    Entity* mission = ref.get();
    // Skipped missions don't count towards the three: if only the second of five has another
    // stored value, the first, third and fourth are shown.
    if (!mission || PlayerData::GetMissionAdditive(GetAIDFromName(mission->name)) != -1) continue;
    mission->SetActive(true);
    ++shown;
  }
  if (Entity* mission = FindMission(PlayerData::CMission())) mission->SetActive(true);
}

// Compares the whole name, so mission 1 does not match "Mission_10". The first match in list order
// wins; null if there is none.
Entity* MissionManager::FindMission(int m) const {
  const std::string name = MissionName(m);
  for (const Ref<Entity>& ref : sceneMissionsList)
    if (Entity* mission = ref.get(); mission && mission->name == name) return mission;
  return nullptr;
}

// Clones the current mission's template at the place, rotation and parent of the mission in the
// scene. Mission numbers start at 1 and the templates at index 0, so mission 3 uses
// missionsList[2]. Does nothing until a mission is selected.
void MissionManager::RestartMission() {
  if (!currentMission) return;
  Entity* mission = FindMission(cMissionId);
  if (!mission) return;
  // A mission number without a template cannot be rebuilt.
  if (cMissionId < 1 || static_cast<std::size_t>(cMissionId) > missionsList.size() ||
      !missionsList[static_cast<std::size_t>(cMissionId - 1)]) {
    Log::Error("MissionManager: no template for mission " + std::to_string(cMissionId), &entity());
    return;
  }
  Entity* clone = Instantiate(*missionsList[static_cast<std::size_t>(cMissionId - 1)], mission->transform().position(),
                              mission->transform().rotation(), mission->transform().parent());
  // Lookups go by exact name, so the clone must carry the mission's name and not one taken from
  // its template.
  clone->name = MissionName(cMissionId);
  RefreshMissionList();
  clone->SetActive(true);
}

// Moves the car to the start point, holds it there for a second and gives back some health.
// Static, so callers need no manager; without one it does nothing.
void MissionManager::RestartPlayer() {
  MissionManager* self = instance.get();
  if (!self) return;
  self->StartRoutine("StopPlayer");
  Transform* p = StartPoint::GetStartPoint();
  if (p && self->playerCar) self->playerCar->transform().SetPositionAndRotation(p->position(), p->rotation());
  if (PlayerHealth* health = PlayerHealth::instance()) {
    // Adds 1000 but never beyond the maximum: with a maximum of 2500, 300 becomes 1300 and 1800
    // becomes 2500.
    health->currentHealth = std::min(health->currentHealth + 1000, health->health);
    health->SetHealth();
  }
}

// Switches off the car's controller and keeps the body still for one second. The Refs are taken
// once at the start, so the same controller is switched on again even if playerCar changes
// meanwhile.
Routine MissionManager::StopPlayer() {
  Ref<Entity> car = playerCar;
  Ref<VehicleController> controller = car ? car->GetComponent<VehicleController>() : nullptr;
  if (controller) controller->vehicleIsActive = false;
  float t = 0;
  // The velocity is cleared every frame, as gravity or a contact could set the car moving again
  // between two frames.
  while (t < 1) {
    // The car or its body may be gone after any wait.
    if (Rigidbody* body = car ? car->GetComponent<Rigidbody>() : nullptr) body->SetVelocity(Vec3(0));
    // Unscaled time, so the hold also ends when the game's time is slowed or stopped.
    t += Time::unscaledDeltaTime();
    co_await NextFrame{};
  }
  // Tested again because the controller may have been destroyed during the wait.
  if (controller) controller->vehicleIsActive = true;
}

}  // namespace gw
