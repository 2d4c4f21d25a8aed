#include "platform/audio/PlatformAudioTypes.h"

#include <filesystem>

#include "platform/audio/AudioClip.h"
#include "platform/audio/AudioListener.h"
#include "platform/audio/AudioSource.h"

namespace gw {

void RegisterPlatformAudioTypes() {
  RegisterTypes<AudioSource, AudioListener>();
  Assets::RegisterLoader<AudioClip>([](Assets& assets, const std::string& name) -> std::shared_ptr<Asset> {
    // Long clips ship compressed and stream; short ones are PCM read whole.
    const std::string stem = assets.buildDir() + "/audio/" + name;
    std::error_code ec;
    if (std::filesystem::is_regular_file(stem + ".ogg", ec)) return AudioClip::OpenStream(stem + ".ogg", name);
    return AudioClip::LoadWav(stem + ".wav", name);
  });
}

}  // namespace gw
