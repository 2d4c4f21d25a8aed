#pragma once
// The four screens of a session (start, game, pause, game over), their buttons, the head-up
// labels, pausing of audio and the choice between English and Chinese screens.
#include <memory>
#include <vector>

#include "platform/audio/AudioClip.h"
#include "platform/core/Component.h"
#include "platform/core/Static.h"
#include "platform/core/Object.h"

namespace gw {

class AudioSource;
class Button;
class Text;

class GuiManager : public Component {
  GW_COMPONENT(GuiManager, Component)

  static Static<Ref<GuiManager>> myGuiManager;  // the live instance
  Ref<Entity> panelStart;
  Ref<Entity> panelGame;
  Ref<Entity> panelPause;
  Ref<Entity> panelGameOver;
  Ref<Button> btnStart;
  Ref<Button> btnPause;
  Ref<Button> btnContinue;
  Ref<Button> btnPlayAgain;
  Ref<Button> btnRestart;
  Ref<Button> btnPMainMenu;
  Ref<Button> btnGOMainMenu;
  Ref<Button> btnEng;
  Ref<Button> btnCn;
  Ref<Button> btnMenu;  // on the start screen: back to the game's main menu (optional)
  Ref<Text> labelScores;       // score during play
  Ref<Text> labelH;            // health during play
  Ref<Text> labelB;            // bullets during play
  Ref<Text> labelBestScores;   // best score on the game-over screen
  Ref<Text> labelTotalScores;  // session score on the game-over screen
  std::shared_ptr<AudioClip> btnSound;
  std::shared_ptr<AudioClip> goSound;
  Ref<AudioSource> audioSource;          // made at creation; plays both clips
  std::vector<Ref<AudioSource>> asList;  // what the last pause or game over paused
  static constexpr std::size_t kPausedSourcesReserved = 64;
  static Static<int> cgl;                        // screen language: 0 English, other Chinese

  void Awake() override;

  // The live instance for `caller`; without one, an error line naming the caller (a scene
  // without its screens is a scene error that ends the caller's step).
  static GuiManager* Live(const Component& caller);

  // The screen language at start: the stored choice, else Chinese on a Chinese device. Nothing
  // is stored. Shared with the main menu, which comes before any session.
  static void ChooseLanguage();
  // Every live LocalisationText reads cgl again.
  static void RefreshLocalisation();
  // A language button: cgl = l, stored under "cgl", every localised text refreshed.
  static void StoreLanguage(int l);

  void BtnInit();
  void SetSC();  // the start action
  void SetScores(int a);
  void SetHealth(int a);
  void SetBullets(int a);
  void SetEndScores(int b, int t);

  static void Reflect(TypeBuilder<GuiManager>& t);

 private:
  void PlayButtonSound();
  void PauseAllAudio();
  void ShowLanguageButton();
  void ShowSavingNotice();
  void ReloadScene();
  bool Check(const void* ref, const char* name);
};

}  // namespace gw
