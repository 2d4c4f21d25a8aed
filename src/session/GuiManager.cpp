/*
 * Switches the session's panels, fills the labels and turns button clicks into session steps.
 * Awake settles the language and wires the buttons; after that control arrives from clicks or from
 * GameManager, which finds the instance through Live. The start step reaches back through
 * GameManager to bring out the car, the spawner and the camera. Restarting and leaving both reload
 * the active scene, with GameManager::startGame carrying the choice across. Sources silenced by a
 * pause are remembered in asList for the continue button.
 */
#include "session/GuiManager.h"

#include <string>

#include "ads/AdService.h"
#include "platform/audio/AudioSource.h"
#include "platform/core/Engine.h"
#include "platform/core/Entity.h"
#include "platform/core/KeyValueStore.h"
#include "platform/core/Log.h"
#include "platform/device/Device.h"
#include "platform/store/Prefs.h"
#include "platform/ui/Button.h"
#include "platform/ui/Text.h"
#include "session/CarUpgrades.h"
#include "session/GameManager.h"
#include "session/LocalisationText.h"
#include "camera/CarCamera.h"
#include "platform/tween/Tween.h"

namespace gw {

GW_REGISTER(GuiManager)

Static<Ref<GuiManager>> GuiManager::myGuiManager{nullptr};
Static<int> GuiManager::cgl{0};

void GuiManager::Reflect(TypeBuilder<GuiManager>& t) {
  t.Fields<&GuiManager::panelStart, &GuiManager::panelGame, &GuiManager::panelPause,
      &GuiManager::panelGameOver, &GuiManager::btnStart, &GuiManager::btnPause,
      &GuiManager::btnContinue, &GuiManager::btnPlayAgain, &GuiManager::btnRestart,
      &GuiManager::btnPMainMenu, &GuiManager::btnGOMainMenu, &GuiManager::btnEng, &GuiManager::btnCn,
      &GuiManager::btnMenu,
      &GuiManager::labelScores, &GuiManager::labelH, &GuiManager::labelB,
      &GuiManager::labelBestScores, &GuiManager::labelTotalScores, &GuiManager::btnSound,
      &GuiManager::goSound>()
      .Methods<&GuiManager::BtnInit, &GuiManager::SetSC, &GuiManager::SetScores,
          &GuiManager::SetHealth, &GuiManager::SetBullets>();
}

// A reference the scene left empty is a scene error: say which, and let the caller stop.
bool GuiManager::Check(const void* ref, const char* name) {
  if (ref) return true;
  Log::Error(std::string("GuiManager: ") + name + " is not set", &entity());
  return false;
}

GuiManager* GuiManager::Live(const Component& caller) {
  GuiManager* g = myGuiManager.get();
  if (!g) Log::Error(caller.GetType().name + ": no GuiManager registered", &caller.entity());
  return g;
}

// The order matters: the language is chosen before the texts are refreshed, since they read cgl,
// and before BtnInit, which shows a language button according to it. The audio source is made
// first, so it exists before a click can ask for a sound.
void GuiManager::Awake() {
  myGuiManager = this;
  audioSource = entity().AddComponent<AudioSource>();
  // Room for every source a busy arena plays at once, so that pausing takes nothing from the heap.
  asList.reserve(kPausedSourcesReserved);
  ChooseLanguage();
  ShowSavingNotice();
  RefreshLocalisation();
  BtnInit();
}

// The screen language: the stored choice, else Chinese on a Chinese device. Nothing is stored.
void GuiManager::ChooseLanguage() {
  if (Prefs::HasKey("cgl")) {
    cgl = Prefs::GetInt("cgl");
  } else {
    // On a device in another language cgl is left alone, so it keeps its initial 0 or whatever was
    // set earlier in this process.
    SystemLanguage device = Device::language();
    if (device == SystemLanguage::Chinese || device == SystemLanguage::ChineseSimplified ||
        device == SystemLanguage::ChineseTraditional)
      cgl = 1;
  }
}

// The notice is looked up by name under the start panel; a panel without such a child is simply
// left as it is. It is hidden while the store reports that it is saving.
void GuiManager::ShowSavingNotice() {
  // Beyond the four screens' own rules: a player whose settings cannot be stored should know
  // before playing for a best score that will not be kept.
  if (Entity* panel = panelStart.get())
    if (Transform* notice = panel->transform().Find("SavingNotice"))
      notice->entity().SetActive(!Engine::Get().store().saving());
}

void GuiManager::RefreshLocalisation() {
  for (LocalisationText* t : FindObjectsOfType<LocalisationText>()) t->SetLocalisation();
}

// cgl is set before the refresh because the texts read it there; the other order would show the
// previous language.
void GuiManager::StoreLanguage(int l) {
  cgl = l;
  Prefs::SetInt("cgl", l);
  RefreshLocalisation();
}

// Offers only the language that is not in use: with cgl 0 the Chinese button shows, with any other
// value the English one.
void GuiManager::ShowLanguageButton() {
  if (!Check(btnEng.get(), "btnEng") || !Check(btnCn.get(), "btnCn")) return;
  btnEng->entity().SetActive(cgl != 0);
  btnCn->entity().SetActive(cgl == 0);
}

void GuiManager::PlayButtonSound() {
  if (AudioSource* s = audioSource.get()) s->PlayOneShot(btnSound);
}

// The list is rebuilt on each call, so it names only what the latest call paused. Callers play
// their own sound afterwards, since a sound already running would be paused too.
void GuiManager::PauseAllAudio() {
  asList.clear();
  for (const Ref<AudioSource>& ref : AudioSource::All()) {
    AudioSource* s = ref.get();
    // Silent sources are left out, so that continuing resumes only what was interrupted.
    if (!s || !s->isPlaying()) continue;
    asList.emplace_back(s);
    s->Pause();
  }
}

void GuiManager::ReloadScene() { SceneManager::LoadScene(SceneManager::GetActiveScene().name); }

// Each binding runs only if the ones before it succeeded, so the first missing button is logged
// once and the later ones in the chain stay unbound. The optional menu button stands outside the
// chain and is bound either way.
void GuiManager::BtnInit() {
  Ref<GuiManager> self(this);
  auto bind = [&](Ref<Button>& button, const char* name, std::function<void(GuiManager&)> handler) {
    if (!Check(button.get(), name)) return false;
    // The listener holds a Ref and looks the instance up at each click, so a click after this
    // GuiManager has gone does nothing.
    button->onClick.AddListener([self, handler = std::move(handler)] {
      if (GuiManager* g = self.get()) handler(*g);
    });
    return true;
  };
  bool ok = bind(btnStart, "btnStart", [](GuiManager& g) {
    g.PlayButtonSound();
    g.SetSC();
  });
  ok = ok && bind(btnPause, "btnPause", [](GuiManager& g) {
    AdService::ShowBanner();
    // Nearly stopped rather than 0; the continue, restart and main menu handlers set it back to 1.
    Time::SetTimeScale(0.0001f);
    if (!g.Check(g.panelPause.get(), "panelPause")) return;
    g.panelPause->SetActive(true);
    g.btnPause->entity().SetActive(false);
    g.PauseAllAudio();
    g.PlayButtonSound();
  });
  ok = ok && bind(btnContinue, "btnContinue", [](GuiManager& g) {
    g.PlayButtonSound();
    AdService::HideBanner();
    Time::SetTimeScale(1);
    if (!g.Check(g.panelPause.get(), "panelPause") || !g.Check(g.btnPause.get(), "btnPause")) return;
    g.panelPause->SetActive(false);
    g.btnPause->entity().SetActive(true);
    // A source may have been destroyed since the pause; its reference then gives null and is
    // skipped.
    for (Ref<AudioSource>& s : g.asList)
      if (AudioSource* source = s.get()) source->UnPause();
  });
  ok = ok && bind(btnPlayAgain, "btnPlayAgain", [](GuiManager& g) {
    g.PlayButtonSound();
    // Set before the reload, because the new scene's GameManager::Start reads it and calls SetSC
    // at once, passing over the start screen.
    GameManager::startGame = true;
    Time::SetTimeScale(1);
    AdService::ShowAd();
    g.ReloadScene();
  });
  ok = ok && bind(btnRestart, "btnRestart", [](GuiManager& g) {
    g.PlayButtonSound();
    Time::SetTimeScale(1);
    AdService::HideBanner();
    AdService::ShowAd();
    GameManager::startGame = true;
    g.ReloadScene();
  });
  // Shared by both main menu buttons. Clearing startGame makes the reloaded scene stop at its
  // start screen.
  auto mainMenu = [](GuiManager& g) {
    g.PlayButtonSound();
    Time::SetTimeScale(1);
    AdService::HideBanner();
    AdService::ShowAd();
    GameManager::startGame = false;
    g.ReloadScene();
  };
  ok = ok && bind(btnPMainMenu, "btnPMainMenu", mainMenu);
  ok = ok && bind(btnGOMainMenu, "btnGOMainMenu", mainMenu);
  ok = ok && bind(btnEng, "btnEng", [](GuiManager& g) {
    StoreLanguage(0);
    g.ShowLanguageButton();
  });
  ok = ok && bind(btnCn, "btnCn", [](GuiManager& g) {
    StoreLanguage(1);
    g.ShowLanguageButton();
  });
  if (ok) ShowLanguageButton();
  // The way back to the main menu is there only on scenes that have the menu to go to.
  if (btnMenu)
    btnMenu->onClick.AddListener([self] {
      if (GuiManager* g = self.get()) g->PlayButtonSound();
      SceneManager::LoadScene("menu");
    });
}

// Reached from the start button, or from GameManager::Start when startGame is set. A missing
// reference is logged and ends the sequence there; the steps already taken stay in effect, so the
// panels change only when everything before them succeeded.
void GuiManager::SetSC() {
  GameManager* gm = GameManager::myGameManager.get();
  if (!Check(gm, "GameManager.myGameManager")) return;
  // The car comes out and its loadout fits it, which needs the car active.
  if (!Check(gm->playerGo.get(), "GameManager.playerGo")) return;
  gm->playerGo->SetActive(true);
  CarUpgrades* upgrades = gm->playerGo->GetComponentInChildren<CarUpgrades>();
  if (!Check(upgrades, "CarUpgrades of playerGo")) return;
  upgrades->MyStart();
  // The spawner starts bringing in enemies.
  if (!Check(gm->mySpawner.get(), "GameManager.mySpawner")) return;
  gm->mySpawner->SetActive(true);
  // The chase camera takes over from the attract movement.
  if (!Check(gm->myCamera.get(), "GameManager.myCamera")) return;
  // The tween goes first, otherwise it and the chase camera would both move the same entity.
  Tween::Cancel(*gm->myCamera);
  CarCamera* chase = gm->myCamera->GetComponent<CarCamera>();
  if (!Check(chase, "CarCamera of myCamera")) return;
  chase->SetEnabled(true);
  // The start screen gives way to the game screen.
  if (!Check(panelStart.get(), "panelStart") || !Check(panelGame.get(), "panelGame")) return;
  panelStart->SetActive(false);
  panelGame->SetActive(true);
}

void GuiManager::SetScores(int a) {
  if (!Check(labelScores.get(), "labelScores")) return;
  labelScores->text = (cgl == 0 ? "Scores: " : "分数: ") + std::to_string(a);
}

void GuiManager::SetHealth(int a) {
  if (!Check(labelH.get(), "labelH")) return;
  labelH->text = std::to_string(a);
}

void GuiManager::SetBullets(int a) {
  if (!Check(labelB.get(), "labelB")) return;
  labelB->text = std::to_string(a);
}

// Called by GameManager::GameOver with the best score in b and the session's in t. Audio is paused
// before the closing clip starts, so the clip itself is not silenced. The best score already
// includes this session: a record of 150 shows 150 in both labels.
void GuiManager::SetEndScores(int b, int t) {
  PauseAllAudio();
  if (AudioSource* s = audioSource.get()) s->PlayOneShot(goSound);
  if (!Check(panelGame.get(), "panelGame") || !Check(panelGameOver.get(), "panelGameOver")) return;
  panelGame->SetActive(false);
  panelGameOver->SetActive(true);
  if (!Check(labelBestScores.get(), "labelBestScores") || !Check(labelTotalScores.get(), "labelTotalScores")) return;
  labelBestScores->text = (cgl == 0 ? "Best Scores: " : "最佳成绩: ") + std::to_string(b);
  labelTotalScores->text = (cgl == 0 ? "Scores: " : "分数: ") + std::to_string(t);
}

}  // namespace gw
