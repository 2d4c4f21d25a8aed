#pragma once
// 16-bit PCM WAV files, without any engine dependency (the build-time sound tool uses it too).
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

namespace gw::wav {

struct Pcm16 {
  int channels = 1;
  int frequency = 44100;
  std::vector<int16_t> samples;  // interleaved
};

// A float sample (full scale 1) as a 16-bit one, clipped: how the mixer and the sound tool write.
inline int16_t ToPcm16(float x) { return static_cast<int16_t>(std::lround(std::clamp(x, -1.0f, 1.0f) * 32767.0f)); }

// The 44-byte header of a file holding `frames` frames.
std::array<unsigned char, 44> Header(int channels, int frequency, uint32_t frames);
// False if the file cannot be written.
bool Write(const std::string& path, int channels, int frequency, const std::vector<int16_t>& samples);
// Empty on success, otherwise what is wrong with the file. Mono or stereo 16-bit PCM only.
std::string Read(const std::string& path, Pcm16& out);

}  // namespace gw::wav
