#include "platform/audio/AudioClip.h"

#include "platform/audio/Wav.h"
#include "platform/core/DataNode.h"

namespace gw {

AudioClip::AudioClip(std::string clipName, int channels, int frequency, std::vector<int16_t> pcm)
    : channels_(channels < 1 ? 1 : channels), frequency_(frequency), pcm_(std::move(pcm)) {
  name = std::move(clipName);
  // A trailing partial frame cannot be played; drop it so samples() * channels() == pcm().size().
  pcm_.resize(pcm_.size() - pcm_.size() % static_cast<std::size_t>(channels_));
  samples_ = static_cast<int>(pcm_.size() / static_cast<std::size_t>(channels_));
}

std::shared_ptr<AudioClip> AudioClip::LoadWav(const std::string& path, const std::string& clipName) {
  wav::Pcm16 pcm;
  std::string problem = wav::Read(path, pcm);
  if (!problem.empty()) throw DataError(path, problem + ": " + path);
  return std::make_shared<AudioClip>(clipName, pcm.channels, pcm.frequency, std::move(pcm.samples));
}

bool AudioClip::SaveWav(const std::string& path) const { return wav::Write(path, channels_, frequency_, pcm_); }

}  // namespace gw
