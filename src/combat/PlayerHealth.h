#pragma once
// Health of the player's car: takes every kind of damage, shows the health and the damage smoke,
// and ends the session when the health runs out. Sits on the car's root entity, so the rest of
// the game finds the player car through PlayerHealth::instance().
#include <memory>

#include "platform/audio/AudioClip.h"
#include "platform/core/Component.h"
#include "platform/core/Static.h"
#include "platform/core/Object.h"

namespace gw {

class AudioSource;

class PlayerHealth : public Component {
  GW_COMPONENT(PlayerHealth, Component)

  static Static<Ref<PlayerHealth>> _instance;  // cached live instance, refreshed by instance()
  Ref<AudioSource> aSource;            // the source on this entity, taken in MyStart
  float currentHealth = 0;             // moves in steps of 0.5 (damage is halved)
  std::shared_ptr<AudioClip> damageSound;  // from the level settings, taken in MyStart
  float health = 100;                  // maximum health; the loadout writes it at session start
  Ref<Entity> smokeParticle;           // damage smoke; its first child is the heavier stage
  bool startGameOver = false;          // the game-over routine is running
  Ref<Entity> booParticle;             // explosion shown at game over
  bool unlimHealth = false;            // hits heal instead of hurting; smoke never changes

  // The player car's health component (a lookup when the cached one is gone); null if none.
  static PlayerHealth* instance();

  void MyStart();
  void AddHealth(int h);
  void ApplyDamage(int damage);
  void SetHealth();
  Routine StartGameOver();
  void LoadC();
  void RestartHealth();

  static void Reflect(TypeBuilder<PlayerHealth>& t);
};

}  // namespace gw
