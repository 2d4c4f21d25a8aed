#pragma once
// A sound: 16-bit PCM samples, mono or interleaved stereo. Clips are shared assets, loaded by name
// from the build tree's generated WAVs (<build assets>/audio/<name>.wav) or made in code.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/data/Assets.h"

namespace gw {

class AudioClip final : public Asset {
 public:
  // `pcm` holds samples() frames of `channels` interleaved values.
  AudioClip(std::string clipName, int channels, int frequency, std::vector<int16_t> pcm);

  // Seconds of sound at pitch 1.
  float length() const { return frequency_ > 0 ? static_cast<float>(samples_) / static_cast<float>(frequency_) : 0.0f; }
  int channels() const { return channels_; }
  int frequency() const { return frequency_; }
  int samples() const { return samples_; }  // frames, i.e. samples per channel
  const std::vector<int16_t>& pcm() const { return pcm_; }

  // Reads a 16-bit PCM WAV file (mono or stereo). Throws DataError naming the file on a missing,
  // truncated or unsupported file.
  static std::shared_ptr<AudioClip> LoadWav(const std::string& path, const std::string& clipName);
  // Writes the clip as a 16-bit PCM WAV; false if the file cannot be written.
  bool SaveWav(const std::string& path) const;

 private:
  int channels_;
  int frequency_;
  int samples_;
  std::vector<int16_t> pcm_;
};

}  // namespace gw
