#include "missions/MissionScreen.h"

#include "audio/MusicPlayer.h"
#include "missions/MissionManager.h"
#include "platform/core/Engine.h"
#include "platform/core/Entity.h"
#include "platform/core/Log.h"
#include "platform/ui/Button.h"
#include "platform/ui/Text.h"
#include "session/GameManager.h"
#include "session/GuiManager.h"
#include "session/PlayerData.h"

namespace gw {

GW_REGISTER(MissionScreen)

void MissionScreen::Reflect(TypeBuilder<MissionScreen>& t) {
  t.Fields<&MissionScreen::labelMission, &MissionScreen::btnRestart, &MissionScreen::missionCount>()
      .Methods<&MissionScreen::ShowCurrent, &MissionScreen::Restart, &MissionScreen::MissionMusic>();
}

void MissionScreen::Start() {
  if (btnRestart) {
    Ref<MissionScreen> self(this);
    btnRestart->onClick.AddListener([self] {
      if (MissionScreen* s = self.get()) s->Restart();
    });
  }
  ShowCurrent();
  // After every first frame's start, the music player's own (its level playlist) included.
  Invoke("MissionMusic", 0);
}

void MissionScreen::MissionMusic() {
  if (MusicPlayer* music = FindObjectOfType<MusicPlayer>()) music->StartMissionMusic();
}

void MissionScreen::ShowCurrent() {
  MissionManager* mm = MissionManager::instance.get();
  if (!mm) {
    Log::Error("MissionScreen: no MissionManager registered", &entity());
    return;
  }
  // A stored mission this level does not have starts the career from its first mission.
  int current = PlayerData::CMission();
  if (current < 1 || current > missionCount) {
    current = 1;
    PlayerData::SetCMission(current);
  }
  mm->HideMissionsExcept(current);
  mm->ShowAllMissions();
  if (labelMission) labelMission->text = (GuiManager::cgl == 0 ? "Mission " : "任务 ") + std::to_string(current);
}

void MissionScreen::Update() {
  if (carPlaced) return;
  GameManager* gm = GameManager::myGameManager.get();
  MissionManager* mm = MissionManager::instance.get();
  // The session's start action brings the car out; from then on it is the mission's.
  if (!gm || !mm || !gm->playerGo || !gm->playerGo->activeInHierarchy()) return;
  carPlaced = true;
  mm->OnEnable1();
  MissionManager::RestartPlayer();
}

void MissionScreen::Complete(Entity& mission) {
  if (mission.name.find("Additive") != std::string::npos) {
    int n = MissionManager::GetAIDFromName(mission.name);
    if (n >= 0) PlayerData::SaveMissionAdditive(n);
    mission.SetActive(false);
    return;
  }
  // Only the current mission's objective counts (a restarted copy has the same name).
  if (mission.name != MissionManager::MissionName(PlayerData::CMission())) return;
  int next = PlayerData::CMission() + 1;
  PlayerData::SetCMission(next > missionCount ? 1 : next);
  ShowCurrent();
  MissionManager::RestartPlayer();
}

void MissionScreen::Restart() {
  MissionManager* mm = MissionManager::instance.get();
  if (!mm) return;
  Ref<Entity> old = mm->currentMission;
  std::size_t id = static_cast<std::size_t>(mm->cMissionId);
  bool rebuilt = old && id >= 1 && id <= mm->missionsList.size() && mm->missionsList[id - 1];
  mm->RestartMission();
  // The rebuilt copy replaces the mission as it was; the old one's name goes at once, so that
  // the lists below find only the copy under the mission's name.
  if (Entity* e = old.get(); e && rebuilt) {
    e->name += " (old)";
    Destroy(e);
  }
  mm->HideMissionsExcept(PlayerData::CMission());
  mm->ShowAllMissions();
  MissionManager::RestartPlayer();
}

}  // namespace gw
