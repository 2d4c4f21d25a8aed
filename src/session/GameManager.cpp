/*
 * Keeps the score and drives the session's start and end, handing display to GuiManager. Awake
 * registers the instance, which GuiManager::SetSC later reads, and Start prepares the start screen
 * or goes straight into play. GameOver slows the clock, settles the best score and passes both
 * numbers on.
 */
#include "session/GameManager.h"

#include "platform/audio/AudioSource.h"
#include "platform/core/Engine.h"
#include "platform/core/Entity.h"
#include "platform/core/Log.h"
#include "platform/store/Prefs.h"
#include "platform/tween/Tween.h"
#include "session/GuiManager.h"

namespace gw {

GW_REGISTER(GameManager)

Static<Ref<GameManager>> GameManager::myGameManager{nullptr};
Static<bool> GameManager::startGame{false};

void GameManager::Reflect(TypeBuilder<GameManager>& t) {
  t.Fields<&GameManager::score, &GameManager::playerGo, &GameManager::myCamera,
      &GameManager::mySpawner, &GameManager::tapSoundGo, &GameManager::hitClips,
      &GameManager::hitVolume, &GameManager::audioSource>()
      .Methods<&GameManager::AddScores, &GameManager::GameOver, &GameManager::PlayHit,
          &GameManager::PlayTap>();
}

void GameManager::Awake() {
  Time::SetTargetFrameRate(60);
  myGameManager = this;
  // GameOver and the pause button leave the clock almost stopped, so a new session sets normal
  // speed itself.
  Time::SetTimeScale(1);
}

void GameManager::Start() {
  score = 0;
  GuiManager* gui = GuiManager::Live(*this);
  if (!gui) return;
  gui->SetScores(0);
  // The attract movement of the start screen: back and forth until the start action cancels it.
  Entity* camera = myCamera.get();
  if (!camera) {
    Log::Error("GameManager: myCamera is not set", &entity());
    return;
  }
  Tween::MoveZ(*camera, 50, 10).SetLoops(-1, LoopType::PingPong);
  // Must follow the tween above: SetSC cancels the camera's tweens before enabling the chase
  // camera, and one started afterwards would go on moving the camera.
  if (startGame) gui->SetSC();
}

void GameManager::AddScores(int a) {
  score += a;
  if (GuiManager* gui = GuiManager::Live(*this)) gui->SetScores(score);
}

void GameManager::GameOver() {
  Time::SetTimeScale(0.00001f);  // not 0: the end screen's sounds and routines still tick
  // With 120 stored, a score of 150 stores and shows 150, while a score of 90 leaves 120 in place.
  int best = Prefs::GetInt("s", 0);
  if (best < score) best = score;
  Prefs::SetInt("s", best);
  if (GuiManager* gui = GuiManager::Live(*this)) gui->SetEndScores(best, score);
}

void GameManager::PlayHit() {
  AudioSource* source = audioSource.get();
  // An empty list is refused here because no index into it would be valid.
  if (!source || hitClips.empty()) {
    Log::Error("GameManager: PlayHit needs audioSource and hitClips", &entity());
    return;
  }
  int i = Random::Range(0, static_cast<int>(hitClips.size()));
  source->PlayOneShot(hitClips[static_cast<std::size_t>(i)], hitVolume);
}

void GameManager::PlayTap(bool a) {
  if (Entity* tap = tapSoundGo.get())
    tap->SetActive(a);
  else
    Log::Error("GameManager: tapSoundGo is not set", &entity());
}

}  // namespace gw
