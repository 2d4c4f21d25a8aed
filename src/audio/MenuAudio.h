#pragma once
// The menu music across scene loads: one instance survives while the menu scenes (main menu and
// garage) are loaded, switches between the main-menu clip and the garage clip by scene, and
// removes itself when a level scene loads. Plays through the audio source on its entity.
#include <memory>

#include "platform/audio/AudioClip.h"
#include "platform/core/Component.h"

namespace gw {

struct SceneInfo;

class MenuAudio : public Component {
  GW_COMPONENT(MenuAudio, Component)

  std::shared_ptr<AudioClip> mainMenuAudioClip;  // music of the main-menu scene
  std::shared_ptr<AudioClip> garageAudioClip;    // music of the garage scenes

  void Start() override;
  void OnDestroy() override;

  // The volume of the source from the stored music setting again.
  void RefreshVolume();

  static void Reflect(TypeBuilder<MenuAudio>& t);

 private:
  void OnSceneLoaded(const SceneInfo& scene);
  void Unsubscribe();
  int listener_ = 0;
};

}  // namespace gw
