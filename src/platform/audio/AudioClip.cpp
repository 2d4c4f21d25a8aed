/*
 * Builds sound clips in two kinds, told apart by streamPath_. LoadWav decodes a whole WAV file
 * into pcm_, while OpenStream takes just the format and length from an Ogg file and leaves pcm_
 * empty. Both helpers report a problem as text from the reader and turn it into a DataError before
 * any clip is built, so a caller never gets a half-loaded one.
 */
#include "platform/audio/AudioClip.h"

#include "platform/core/DataNode.h"

namespace gw {

AudioClip::AudioClip(std::string clipName, int channels, int frequency, wav::Samples pcm)
    : channels_(channels < 1 ? 1 : channels), frequency_(frequency), pcm_(std::move(pcm)) {
  name = std::move(clipName);
  // A trailing partial frame cannot be played; drop it so samples() * channels() == pcm().size().
  pcm_.resize(pcm_.size() - pcm_.size() % static_cast<std::size_t>(channels_));
  // Counts frames after the trim: 5 stereo values lose 5 % 2 = 1, leaving 4 values and 2 frames.
  samples_ = static_cast<int>(pcm_.size() / static_cast<std::size_t>(channels_));
}

AudioClip::AudioClip(std::string clipName, int channels, int frequency, const std::vector<int16_t>& pcm)
    : AudioClip(std::move(clipName), channels, frequency, wav::Samples(pcm.begin(), pcm.end())) {}

AudioClip::AudioClip(std::string clipName, std::string path, const StreamInfo& info)
    : channels_(info.channels < 1 ? 1 : info.channels),
      frequency_(info.frequency),
      samples_(static_cast<int>(info.frames)),
      streamPath_(std::move(path)) {
  name = std::move(clipName);
}

std::shared_ptr<AudioClip> AudioClip::LoadWav(const std::string& path, const std::string& clipName) {
  wav::Pcm16 pcm;
  std::string problem = wav::Read(path, pcm);
  if (!problem.empty()) throw DataError(path, problem + ": " + path);
  return std::make_shared<AudioClip>(clipName, pcm.channels, pcm.frequency, std::move(pcm.samples));
}

std::shared_ptr<AudioClip> AudioClip::OpenStream(const std::string& path, const std::string& clipName) {
  StreamInfo info;
  std::string problem = AudioStream::ReadInfo(path, info);
  if (!problem.empty()) throw DataError(path, problem + ": " + path);
  return std::make_shared<AudioClip>(clipName, path, info);
}

// A streamed clip has no samples in memory, so it returns false before the file is touched.
bool AudioClip::SaveWav(const std::string& path) const {
  return !streamed() && wav::Write(path, channels_, frequency_, pcm_.data(), pcm_.size());
}

}  // namespace gw
