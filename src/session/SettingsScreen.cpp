/*
 * Runs the settings panel and the quit question. Awake loads the effects volume, hides both panels
 * and connects the buttons to their handlers. Opening a panel hides the screen beneath and
 * remembers it in from_, and closing it shows that same screen again. The handlers that change a
 * setting finish with Refresh, which rewrites the labels from the current values. LateUpdate keeps
 * the Settings and Quit buttons in step with the screen that is showing.
 */
#include "session/SettingsScreen.h"

#include <algorithm>
#include <string>

#include "audio/MusicPlayer.h"
#include "platform/audio/AudioSource.h"
#include "platform/audio/AudioSystem.h"
#include "platform/core/ConfigFile.h"
#include "platform/core/Engine.h"
#include "platform/core/Entity.h"
#include "platform/core/Log.h"
#include "platform/render/RenderSystem.h"
#include "platform/ui/Button.h"
#include "platform/ui/Text.h"
#include "session/GuiManager.h"
#include "session/PlayerData.h"

namespace gw {

GW_REGISTER(SettingsScreen)

void SettingsScreen::Reflect(TypeBuilder<SettingsScreen>& t) {
  t.Fields<&SettingsScreen::panelSettings, &SettingsScreen::panelQuit, &SettingsScreen::btnSettings,
      &SettingsScreen::btnQuit, &SettingsScreen::btnMusicDown, &SettingsScreen::btnMusicUp,
      &SettingsScreen::labelMusic, &SettingsScreen::btnEffectsDown, &SettingsScreen::btnEffectsUp,
      &SettingsScreen::labelEffects, &SettingsScreen::btnFullscreen, &SettingsScreen::btnLanguage,
      &SettingsScreen::btnBack, &SettingsScreen::btnQuitYes, &SettingsScreen::btnQuitNo>()
      .Methods<&SettingsScreen::OpenSettings, &SettingsScreen::CloseSettings, &SettingsScreen::ToggleFullscreen,
          &SettingsScreen::SwitchLanguage, &SettingsScreen::AskQuit, &SettingsScreen::CancelQuit>();
}

namespace {
// The same test as in LocalisationText: a value other than 0 selects the Chinese text.
bool Chinese() { return GuiManager::cgl != 0; }

// The text is looked up on the button's "Label" child. A null button, a missing child or a child
// without a Text is skipped silently.
void SetLabel(Button* button, const std::string& text) {
  if (!button) return;
  if (Transform* label = button->entity().transform().Find("Label"))
    if (Text* t = label->entity().GetComponent<Text>()) t->text = text;
}
}  // namespace

void SettingsScreen::Awake() {
  ConfigFile prefs(ConfigFile::PathOf(kPreferencesFile));
  prefs.Load();
  // With no value from the file the effects start at full volume, 10.
  effects_ = prefs.GetInt("effectsVolume", 0, kMaxVolume).value_or(kMaxVolume);
  // The cast makes this a float division: a volume of 7 gives a gain of 0.7.
  Engine::Get().GetSystem<AudioSystem>().SetGroupGain(AudioMixGroup::Effects,
                                                      static_cast<float>(effects_) / kMaxVolume);
  // Both panels start hidden, whatever state the scene gives them.
  if (Entity* p = panelSettings.get()) p->SetActive(false);
  if (Entity* p = panelQuit.get()) p->SetActive(false);
  Bind();
}

// Meant to run once, from Awake: a second call would add the listeners again, and one press would
// then move a volume by two steps.
void SettingsScreen::Bind() {
  // The listeners hold a Ref instead of a bare this and check it at each click, so a click after
  // the screen is gone does nothing.
  Ref<SettingsScreen> self(this);
  auto bind = [&](Ref<Button>& button, const char* name, void (SettingsScreen::*handler)()) {
    if (!button) {
      Log::Error(std::string("SettingsScreen: ") + name + " is not set", &entity());
      return;
    }
    button->onClick.AddListener([self, handler] {
      if (SettingsScreen* s = self.get()) {
        s->PlayButtonSound();
        (s->*handler)();
      }
    });
  };
  bind(btnSettings, "btnSettings", &SettingsScreen::OpenSettings);
  bind(btnBack, "btnBack", &SettingsScreen::CloseSettings);
  bind(btnFullscreen, "btnFullscreen", &SettingsScreen::ToggleFullscreen);
  bind(btnLanguage, "btnLanguage", &SettingsScreen::SwitchLanguage);
  bind(btnQuit, "btnQuit", &SettingsScreen::AskQuit);
  bind(btnQuitNo, "btnQuitNo", &SettingsScreen::CancelQuit);
  // Needs nothing from this screen, so it captures nothing; it plays no button sound either.
  if (btnQuitYes) btnQuitYes->onClick.AddListener([] { Engine::Get().Quit(); });
  // Like bind, but for handlers that take a step. An unset volume button is skipped without a log
  // entry.
  auto step = [&](Ref<Button>& button, void (SettingsScreen::*change)(int), int by) {
    if (!button) return;
    button->onClick.AddListener([self, change, by] {
      if (SettingsScreen* s = self.get()) {
        s->PlayButtonSound();
        (s->*change)(by);
      }
    });
  };
  step(btnMusicDown, &SettingsScreen::ChangeMusic, -1);
  step(btnMusicUp, &SettingsScreen::ChangeMusic, 1);
  step(btnEffectsDown, &SettingsScreen::ChangeEffects, -1);
  step(btnEffectsUp, &SettingsScreen::ChangeEffects, 1);
}

void SettingsScreen::LateUpdate() {
  // The settings and quit buttons belong to the start and pause screens, which the session's own
  // code shows and hides: follow them rather than reach into it.
  GuiManager* g = GuiManager::myGuiManager.get();
  // Without a GuiManager the two buttons keep their present state.
  if (!g) return;
  // While one of this component's panels is open, neither start nor pause counts as showing, so
  // both entry buttons are hidden.
  bool mine = (panelSettings && panelSettings->activeSelf()) || (panelQuit && panelQuit->activeSelf());
  bool start = !mine && g->panelStart && g->panelStart->activeInHierarchy();
  bool pause = !mine && g->panelPause && g->panelPause->activeInHierarchy();
  // SetActive is called only when the state differs, not on each frame.
  if (Button* b = btnSettings.get(); b && b->entity().activeSelf() != (start || pause))
    b->entity().SetActive(start || pause);
  if (Button* b = btnQuit.get(); b && b->entity().activeSelf() != start) b->entity().SetActive(start);
}

void SettingsScreen::PlayButtonSound() {
  if (GuiManager* g = GuiManager::myGuiManager.get())
    if (AudioSource* s = g->audioSource.get()) s->PlayOneShot(g->btnSound);
}

// Does nothing when from_ is unset or its entity is gone.
void SettingsScreen::ShowFrom(bool shown) {
  if (Entity* from = from_.get()) from->SetActive(shown);
}

void SettingsScreen::OpenSettings() {
  GuiManager* g = GuiManager::myGuiManager.get();
  if (!g || !panelSettings) return;
  // Chosen before ShowFrom(false), which clears the very flag tested here. If the start screen is
  // not active, the pause screen is taken to be the one beneath.
  from_ = g->panelStart && g->panelStart->activeSelf() ? g->panelStart : g->panelPause;
  ShowFrom(false);
  panelSettings->SetActive(true);
  // Brings the labels up to date with changes made while the panel was closed, such as the
  // language.
  Refresh();
}

void SettingsScreen::CloseSettings() {
  if (panelSettings) panelSettings->SetActive(false);
  ShowFrom(true);
}

void SettingsScreen::ChangeMusic(int step) {
  // Steps from the stored value and stops at the ends: 9 goes to 10, and another press leaves it
  // at 10.
  int v = std::clamp(PlayerData::CMusic() + step, 0, kMaxVolume);
  PlayerData::SetCMusic(v);
  // The music player reads the setting when it starts; the music already playing follows now.
  for (MusicPlayer* m : FindObjectsOfType<MusicPlayer>(true))
    if (AudioSource* a = m->a.get()) a->volume = static_cast<float>(v) * 0.1f;
  Refresh();
}

void SettingsScreen::ChangeEffects(int step) {
  effects_ = std::clamp(effects_ + step, 0, kMaxVolume);
  Engine::Get().GetSystem<AudioSystem>().SetGroupGain(AudioMixGroup::Effects,
                                                      static_cast<float>(effects_) / kMaxVolume);
  // The file is loaded again before the one value is set, so the save starts from its present
  // contents and not from an empty set.
  ConfigFile prefs(ConfigFile::PathOf(kPreferencesFile));
  prefs.Load();
  prefs.SetInt("effectsVolume", effects_);
  prefs.Save();
  Refresh();
}

void SettingsScreen::ToggleFullscreen() {
  RenderSystem& render = Engine::Get().GetSystem<RenderSystem>();
  // Flips the render system's own state; no copy is kept here that could fall out of step.
  render.SetFullscreen(!render.fullscreen());
  Refresh();
}

void SettingsScreen::SwitchLanguage() {
  // The language button that is showing is the one that switches.
  if (GuiManager* g = GuiManager::myGuiManager.get()) {
    Button* b = Chinese() ? g->btnEng.get() : g->btnCn.get();
    if (b) b->Press();
  }
  // Comes after the press because Refresh reads the language again to choose its texts.
  Refresh();
}

void SettingsScreen::AskQuit() {
  GuiManager* g = GuiManager::myGuiManager.get();
  if (!g || !panelQuit) return;
  // Always the start screen, since LateUpdate shows the Quit button only there.
  from_ = g->panelStart;
  ShowFrom(false);
  panelQuit->SetActive(true);
}

void SettingsScreen::CancelQuit() {
  if (panelQuit) panelQuit->SetActive(false);
  ShowFrom(true);
}

void SettingsScreen::Refresh() {
  if (Text* t = labelMusic.get()) t->text = std::to_string(PlayerData::CMusic());
  if (Text* t = labelEffects.get()) t->text = std::to_string(effects_);
  bool full = Engine::Get().GetSystem<RenderSystem>().fullscreen();
  SetLabel(btnFullscreen.get(), Chinese() ? (full ? "全屏: 开" : "全屏: 关") : (full ? "Fullscreen: On" : "Fullscreen: Off"));
  // Names the language a press switches to, not the current one.
  SetLabel(btnLanguage.get(), Chinese() ? "English" : "中文");
}

}  // namespace gw
