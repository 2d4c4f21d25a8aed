#pragma once
// The settings screen, reached from the start and pause screens, and the start screen's Quit
// with its confirmation. Music volume is the stored "cMusic" setting the music player reads;
// effects volume, like the window, is a preference of this computer, kept in the desktop
// preferences file, so a new career does not reset it. Language does what the language button
// does, through that button.
#include "platform/core/Component.h"

namespace gw {

class Button;
class Text;

class SettingsScreen : public Component {
  GW_COMPONENT(SettingsScreen, Component)

  Ref<Entity> panelSettings;
  Ref<Entity> panelQuit;
  Ref<Button> btnSettings;  // on the start and pause screens
  Ref<Button> btnQuit;      // on the start screen (Esc there presses it)
  Ref<Button> btnMusicDown;
  Ref<Button> btnMusicUp;
  Ref<Text> labelMusic;
  Ref<Button> btnEffectsDown;
  Ref<Button> btnEffectsUp;
  Ref<Text> labelEffects;
  Ref<Button> btnFullscreen;
  Ref<Button> btnLanguage;
  Ref<Button> btnBack;
  Ref<Button> btnQuitYes;
  Ref<Button> btnQuitNo;

  static constexpr int kMaxVolume = 10;  // volumes in tenths, as "cMusic" is stored
  static constexpr const char* kPreferencesFile = "preferences.ini";

  void Awake() override;
  void LateUpdate() override;

  void OpenSettings();
  void CloseSettings();
  void ChangeMusic(int step);
  void ChangeEffects(int step);
  void ToggleFullscreen();
  void SwitchLanguage();
  void AskQuit();
  void CancelQuit();

  static void Reflect(TypeBuilder<SettingsScreen>& t);

 private:
  void Bind();
  void Refresh();
  void ShowFrom(bool shown);
  void PlayButtonSound();

  int effects_ = kMaxVolume;
  Ref<Entity> from_;  // the screen the settings or the quit question stand in for
};

}  // namespace gw
