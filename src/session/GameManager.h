#pragma once
// Owns a game session: the score, the player car, the camera and the enemy spawner; ends the
// session with the best score stored. The static startGame carries across a scene reload
// whether the next load skips the start screen.
#include <memory>
#include <vector>

#include "platform/audio/AudioClip.h"
#include "platform/core/Component.h"
#include "platform/core/Static.h"
#include "platform/core/Object.h"

namespace gw {

class AudioSource;

class GameManager : public Component {
  GW_COMPONENT(GameManager, Component)

  static Static<Ref<GameManager>> myGameManager;  // the live instance
  static Static<bool> startGame;                  // the next scene load starts the session at once
  int score = 0;
  Ref<Entity> playerGo;    // the player car; inactive on the start screen
  Ref<Entity> myCamera;    // carries CarCamera, disabled on the start screen
  Ref<Entity> mySpawner;   // the enemy spawner; inactive on the start screen
  Ref<Entity> tapSoundGo;  // switched by PlayTap
  std::vector<std::shared_ptr<AudioClip>> hitClips;
  float hitVolume = 1.0f;
  Ref<AudioSource> audioSource;  // plays PlayHit

  void Awake() override;
  void Start() override;

  void AddScores(int a);
  void GameOver();
  void PlayHit();
  void PlayTap(bool a);

  static void Reflect(TypeBuilder<GameManager>& t);
};

}  // namespace gw
