#pragma once
// Clips made in code for the audio tests, and measurements of mixed output.
#include <cmath>
#include <memory>
#include <vector>

#include "platform/audio/AudioClip.h"

namespace gw::testing {

constexpr int kTestRate = 44100;

// A sine at `hz` whose amplitude follows `amp(u)` over the clip (u from 0 to 1).
template <class Amp>
std::shared_ptr<AudioClip> ShapedTone(const char* name, double seconds, double hz, Amp amp) {
  const auto n = static_cast<std::size_t>(seconds * kTestRate);
  std::vector<int16_t> pcm(n);
  for (std::size_t i = 0; i < n; ++i) {
    double u = static_cast<double>(i) / static_cast<double>(n);
    pcm[i] = static_cast<int16_t>(std::lround(30000.0 * amp(u) * std::sin(2 * 3.14159265358979 * hz * i / kTestRate)));
  }
  return std::make_shared<AudioClip>(name, 1, kTestRate, std::move(pcm));
}
inline std::shared_ptr<AudioClip> Tone(double seconds, double hz = 440) {
  return ShapedTone("tone", seconds, hz, [](double) { return 1.0; });
}
// Loudness rises linearly from silence to full over the clip: the level tells the position.
inline std::shared_ptr<AudioClip> Ramp(double seconds) {
  return ShapedTone("ramp", seconds, 440, [](double u) { return u; });
}

// RMS of interleaved stereo `capture` over consecutive windows of `frames` frames, per channel
// summed (left + right) / 2.
inline std::vector<float> Levels(const std::vector<float>& capture, std::size_t frames) {
  std::vector<float> out;
  for (std::size_t at = 0; at + frames * 2 <= capture.size(); at += frames * 2) {
    double sum = 0;
    for (std::size_t i = 0; i < frames * 2; ++i) sum += static_cast<double>(capture[at + i]) * capture[at + i];
    out.push_back(static_cast<float>(std::sqrt(sum / static_cast<double>(frames * 2))));
  }
  return out;
}
inline float ChannelRms(const std::vector<float>& capture, int channel) {
  double sum = 0;
  std::size_t n = 0;
  for (std::size_t i = static_cast<std::size_t>(channel); i < capture.size(); i += 2, ++n) sum += double(capture[i]) * capture[i];
  return n ? static_cast<float>(std::sqrt(sum / static_cast<double>(n))) : 0.0f;
}

}  // namespace gw::testing
