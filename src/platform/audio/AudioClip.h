#pragma once
// A sound: 16-bit PCM samples, mono or interleaved stereo, held in memory; or a long clip that
// streams from an Ogg Vorbis file while it plays (see AudioStream.h), of which only the format
// and the length are in memory. Clips are shared assets, loaded by name from the build tree's
// generated clips (<build assets>/audio/<name>.ogg, else <name>.wav) or made in code.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/audio/AudioStream.h"
#include "platform/audio/Wav.h"
#include "platform/data/Assets.h"

namespace gw {

class AudioClip final : public Asset {
 public:
  // `pcm` holds samples() frames of `channels` interleaved values.
  AudioClip(std::string clipName, int channels, int frequency, wav::Samples pcm);
  AudioClip(std::string clipName, int channels, int frequency, const std::vector<int16_t>& pcm);
  // A clip that streams from `path` with the format and length of `info`.
  AudioClip(std::string clipName, std::string path, const StreamInfo& info);

  // Seconds of sound at pitch 1.
  float length() const { return frequency_ > 0 ? static_cast<float>(samples_) / static_cast<float>(frequency_) : 0.0f; }
  int channels() const { return channels_; }
  int frequency() const { return frequency_; }
  int samples() const { return samples_; }  // frames, i.e. samples per channel
  // In memory: the samples. Streamed: empty, and streamPath() names the file.
  const wav::Samples& pcm() const { return pcm_; }
  bool streamed() const { return !streamPath_.empty(); }
  const std::string& streamPath() const { return streamPath_; }

  // Reads a 16-bit PCM WAV file (mono or stereo). Throws DataError naming the file on a missing,
  // truncated or unsupported file.
  static std::shared_ptr<AudioClip> LoadWav(const std::string& path, const std::string& clipName);
  // Opens an Ogg Vorbis file for streaming: reads its format and length, decodes nothing. Throws
  // DataError like LoadWav.
  static std::shared_ptr<AudioClip> OpenStream(const std::string& path, const std::string& clipName);
  // Writes an in-memory clip as a 16-bit PCM WAV; false if the file cannot be written.
  bool SaveWav(const std::string& path) const;

 private:
  int channels_;
  int frequency_;
  int samples_;
  wav::Samples pcm_;
  std::string streamPath_;
};

}  // namespace gw
