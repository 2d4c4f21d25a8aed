#pragma once
// 16-bit PCM WAV files, without any engine dependency (the build-time sound tool uses it too).
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <memory>
#include <new>
#include <string>
#include <utility>
#include <vector>

namespace gw::wav {

// An allocator whose resize() leaves new elements as they are: a loader reads the file straight
// into the samples, and zero-filling megabytes first only to overwrite them costs as much again.
template <class T>
struct UninitAllocator : std::allocator<T> {
  template <class U>
  struct rebind {
    using other = UninitAllocator<U>;
  };
  UninitAllocator() = default;
  template <class U>
  UninitAllocator(const UninitAllocator<U>&) noexcept {}
  template <class U>
  void construct(U* p) noexcept {
    ::new (static_cast<void*>(p)) U;
  }
  template <class U, class... A>
  void construct(U* p, A&&... a) {
    ::new (static_cast<void*>(p)) U(std::forward<A>(a)...);
  }
};
using Samples = std::vector<int16_t, UninitAllocator<int16_t>>;

struct Pcm16 {
  int channels = 1;
  int frequency = 44100;
  Samples samples;  // interleaved
};

// A float sample (full scale 1) as a 16-bit one, clipped: how the mixer and the sound tool write.
inline int16_t ToPcm16(float x) { return static_cast<int16_t>(std::lround(std::clamp(x, -1.0f, 1.0f) * 32767.0f)); }

// The 44-byte header of a file holding `frames` frames.
std::array<unsigned char, 44> Header(int channels, int frequency, uint32_t frames);
// False if the file cannot be written.
bool Write(const std::string& path, int channels, int frequency, const int16_t* samples, std::size_t count);
// Empty on success, otherwise what is wrong with the file. Mono or stereo 16-bit PCM only.
std::string Read(const std::string& path, Pcm16& out);

}  // namespace gw::wav
