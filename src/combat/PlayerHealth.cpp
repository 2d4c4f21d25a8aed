/*
 * Holds the car's health and passes each change on to the interface, the smoke and the end of the
 * session. MyStart loads the stored health, and later changes go through SetHealth, which
 * refreshes both displays. ApplyDamage takes the fatal branch itself: it shows 0 and starts the
 * StartGameOver routine, which waits before it calls the GameManager.
 */
#include "combat/PlayerHealth.h"

#include <algorithm>
#include <cstdio>

#include "combat/Weapon.h"
#include "missions/MissionManager.h"
#include "platform/audio/AudioSource.h"
#include "platform/core/Engine.h"
#include "platform/core/Entity.h"
#include "platform/core/Log.h"
#include "session/GameManager.h"
#include "session/GuiManager.h"
#include "session/PlayerData.h"

namespace gw {

GW_REGISTER(PlayerHealth)

Static<Ref<PlayerHealth>> PlayerHealth::_instance{nullptr};

void PlayerHealth::Reflect(TypeBuilder<PlayerHealth>& t) {
  t.Fields<&PlayerHealth::aSource, &PlayerHealth::currentHealth, &PlayerHealth::damageSound,
      &PlayerHealth::health, &PlayerHealth::smokeParticle, &PlayerHealth::startGameOver,
      &PlayerHealth::booParticle, &PlayerHealth::unlimHealth>()
      .Methods<&PlayerHealth::MyStart, &PlayerHealth::AddHealth, &PlayerHealth::ApplyDamage,
          &PlayerHealth::SetHealth, &PlayerHealth::StartGameOver, &PlayerHealth::LoadC,
          &PlayerHealth::RestartHealth>();
}

PlayerHealth* PlayerHealth::instance() {
  // The scene is searched only when the cached handle no longer resolves, so repeated calls during
  // a blast stay cheap.
  if (PlayerHealth* p = _instance.get()) return p;
  _instance = FindObjectOfType<PlayerHealth>();
  return _instance.get();
}

void PlayerHealth::MyStart() {
  aSource = GetComponent<AudioSource>();
  int stored = PlayerData::LoadCHealth(PlayerData::PlayerCCar());
  // A stored value of 0 or less counts as none, and the car then starts with its maximum.
  currentHealth = stored > 0 ? static_cast<float>(stored) : health;
  GuiManager* gui = GuiManager::Live(*this);
  if (!gui) return;
  gui->SetHealth(static_cast<int>(currentHealth));
  MissionManager* mission = MissionManager::instance.get();
  if (!mission) {
    Log::Error("PlayerHealth: no MissionManager registered", &entity());
    return;
  }
  damageSound = mission->aiHitAudioClip;
}

void PlayerHealth::ApplyDamage(int damage) {
  if (currentHealth < 1) return;  // destroyed (or left with half a point): no further damage
  // Half the damage counts: a hit of 25 takes 100 down to 87.5, which the interface shows as 87
  // because SetHealth truncates.
  if (!unlimHealth)
    currentHealth = currentHealth - 0.5f * static_cast<float>(damage);
  else
    currentHealth = currentHealth + static_cast<float>(damage);
  if (currentHealth > 0) {
    SetHealth();
    if (AudioSource* source = aSource.get()) source->PlayOneShot(damageSound);
    return;
  }
  GuiManager* gui = GuiManager::Live(*this);
  if (!gui) return;
  gui->SetHealth(0);
  // The flag keeps a second game-over routine from starting while one is waiting.
  if (!startGameOver) StartRoutine("StartGameOver");
}

void PlayerHealth::SetHealth() {
  GuiManager* gui = GuiManager::Live(*this);
  if (!gui) return;
  gui->SetHealth(static_cast<int>(currentHealth));
  if (unlimHealth) return;
  Entity* smoke = smokeParticle.get();
  if (!smoke) return;
  // Above 50 there is no smoke, from 50 down to just above 25 the light stage shows, and at 25 or
  // less the heavier child joins it. Healing walks back through the same steps.
  if (currentHealth > 50) {
    smoke->SetActive(false);
    return;
  }
  smoke->SetActive(true);
  if (smoke->transform().childCount() == 0) {
    Log::Error("PlayerHealth: smokeParticle has no heavier stage", &entity());
    return;
  }
  smoke->transform().GetChild(0)->entity().SetActive(currentHealth <= 25);
}

Routine PlayerHealth::StartGameOver() {
  // Raised before the first wait, and lowered only after GameOver has been called, so that it
  // covers the whole half second.
  startGameOver = true;
  char line[32];
  std::snprintf(line, sizeof line, "%g", static_cast<double>(currentHealth));
  Log::Info(line, &entity());
  if (Entity* boo = booParticle.get()) boo->SetActive(true);
  co_await WaitSeconds{0.5f};
  if (GameManager* gm = GameManager::myGameManager.get())
    gm->GameOver();
  else
    Log::Error("PlayerHealth: no GameManager registered", &entity());
  startGameOver = false;
}

void PlayerHealth::AddHealth(int h) {
  currentHealth = std::min(health, currentHealth + static_cast<float>(h));
  SetHealth();
}

void PlayerHealth::RestartHealth() {
  currentHealth = std::min(health, currentHealth + 1000.0f);
  SetHealth();
}

void PlayerHealth::LoadC() {
  std::array<int, 3> state = PlayerData::LoadCurrentState();
  PlayerData::SetPlayerMoney(state[0]);
  // A stored -1 leaves the weapon's rounds alone; any other value replaces them.
  if (state[1] != -1) {
    Weapon* w = FindObjectOfType<Weapon>();
    if (!w) {
      Log::Error("PlayerHealth: no Weapon to take the stored bullets", &entity());
      return;
    }
    w->bullets = state[1];
  }
  currentHealth = state[2] < 0 ? 0.0f : static_cast<float>(state[2]);
  SetHealth();
}

}  // namespace gw
