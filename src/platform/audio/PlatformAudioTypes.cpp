#include "platform/audio/PlatformAudioTypes.h"

#include "platform/audio/AudioClip.h"
#include "platform/audio/AudioListener.h"
#include "platform/audio/AudioSource.h"

namespace gw {

void RegisterPlatformAudioTypes() {
  RegisterTypes<AudioSource, AudioListener>();
  Assets::RegisterLoader<AudioClip>([](Assets& assets, const std::string& name) -> std::shared_ptr<Asset> {
    return AudioClip::LoadWav(assets.buildDir() + "/audio/" + name + ".wav", name);
  });
}

}  // namespace gw
