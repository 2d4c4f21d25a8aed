#include "audio/MenuAudio.h"

#include "platform/audio/AudioSource.h"
#include "platform/core/Engine.h"
#include "platform/core/Entity.h"
#include "session/PlayerData.h"

namespace gw {

GW_REGISTER(MenuAudio)

void MenuAudio::Reflect(TypeBuilder<MenuAudio>& t) {
  t.Fields<&MenuAudio::mainMenuAudioClip, &MenuAudio::garageAudioClip>().Methods<&MenuAudio::RefreshVolume>();
}

void MenuAudio::Start() {
  // The menu music of an earlier scene is already playing.
  if (FindActiveEntity("mainMusic1")) {
    Destroy(&entity());
    return;
  }
  Ref<MenuAudio> self(this);
  listener_ = Engine::Get().AddSceneLoadedListener([self](const SceneInfo& scene) {
    if (MenuAudio* m = self.get()) m->OnSceneLoaded(scene);
  });
  RefreshVolume();
  if (AudioSource* s = GetComponent<AudioSource>()) s->Play();
  entity().name = "mainMusic1";
  // Surviving a load keeps a whole tree: as a root, the music takes no menu screen along.
  transform().SetParent(nullptr, true);
  DontDestroyOnLoad(&entity());
}

void MenuAudio::RefreshVolume() {
  if (AudioSource* s = GetComponent<AudioSource>()) s->volume = static_cast<float>(PlayerData::CMusic()) * 0.1f;
}

void MenuAudio::OnSceneLoaded(const SceneInfo& scene) {
  // Levels come from index 4 on; a scene outside the build list is no menu scene either.
  if (scene.buildIndex >= 4 || scene.buildIndex < 0) {
    Unsubscribe();
    Destroy(&entity());
    return;
  }
  AudioSource* s = GetComponent<AudioSource>();
  if (!s) return;
  // A new clip replaces the one playing; the same clip plays on without a restart.
  std::shared_ptr<AudioClip> next = scene.buildIndex == 1 ? mainMenuAudioClip : garageAudioClip;
  if (s->clip != next) {
    s->Stop();
    s->clip = next;
  }
  if (!s->isPlaying()) s->Play();
}

void MenuAudio::Unsubscribe() {
  if (listener_ == 0) return;
  if (Engine* e = Engine::TryGet()) e->RemoveSceneLoadedListener(listener_);
  listener_ = 0;
}

void MenuAudio::OnDestroy() { Unsubscribe(); }

}  // namespace gw
