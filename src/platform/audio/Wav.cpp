/*
 * Converts between 16-bit PCM samples in memory and RIFF/WAVE files. Writing builds a fixed
 * 44-byte header and puts the samples after it as little-endian bytes; reading walks the chunks in
 * file order, takes the format from one and the samples from the next data chunk, and stops there.
 * Numbers are assembled and split byte by byte, so the host's byte order does not matter. Reading
 * reports problems as text, with an empty string for success, while writing returns a bool.
 */
#include "platform/audio/Wav.h"

#include <algorithm>
#include <bit>
#include <cstdio>
#include <cstring>

namespace gw::wav {

namespace {
uint32_t ReadU32(const unsigned char* p) {
  return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 | static_cast<uint32_t>(p[2]) << 16 |
         static_cast<uint32_t>(p[3]) << 24;
}
uint16_t ReadU16(const unsigned char* p) { return static_cast<uint16_t>(p[0] | p[1] << 8); }
void PutU32(unsigned char* p, uint32_t v) {
  for (int i = 0; i < 4; ++i) p[i] = static_cast<unsigned char>(v >> (8 * i));
}
void PutU16(unsigned char* p, uint16_t v) {
  p[0] = static_cast<unsigned char>(v);
  p[1] = static_cast<unsigned char>(v >> 8);
}
}  // namespace

// Sizes follow from the frame count: 100 stereo frames at 44100 Hz give 400 data bytes, a RIFF
// size of 436, 176400 bytes per second and 4 bytes per frame.
std::array<unsigned char, 44> Header(int channels, int frequency, uint32_t frames) {
  std::array<unsigned char, 44> h{};
  uint32_t dataBytes = frames * static_cast<uint32_t>(channels) * 2u;
  std::memcpy(h.data(), "RIFF", 4);
  // The RIFF size leaves out the tag and the size field itself, so it is the 44 header bytes less
  // 8, plus the data.
  PutU32(h.data() + 4, 36 + dataBytes);
  std::memcpy(h.data() + 8, "WAVEfmt ", 8);
  PutU32(h.data() + 16, 16);
  PutU16(h.data() + 20, 1);
  PutU16(h.data() + 22, static_cast<uint16_t>(channels));
  PutU32(h.data() + 24, static_cast<uint32_t>(frequency));
  PutU32(h.data() + 28, static_cast<uint32_t>(frequency * channels * 2));
  PutU16(h.data() + 32, static_cast<uint16_t>(channels * 2));
  PutU16(h.data() + 34, 16);
  std::memcpy(h.data() + 36, "data", 4);
  PutU32(h.data() + 40, dataBytes);
  return h;
}

// The count is in samples over all channels, not frames: 200 stereo samples become 100 frames in
// the header. The channel count must not be zero, as it divides.
bool Write(const std::string& path, int channels, int frequency, const int16_t* samples, std::size_t count) {
  FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) return false;
  auto h = Header(channels, frequency, static_cast<uint32_t>(count / static_cast<std::size_t>(channels)));
  std::vector<unsigned char> body(count * 2);
  for (std::size_t i = 0; i < count; ++i) PutU16(body.data() + 2 * i, static_cast<uint16_t>(samples[i]));
  bool ok = std::fwrite(h.data(), 1, h.size(), f) == h.size() && std::fwrite(body.data(), 1, body.size(), f) == body.size();
  // fclose comes first so the file is closed even after a failed write, and its result counts
  // because buffered bytes may only reach the disk here.
  return std::fclose(f) == 0 && ok;
}

namespace {

// Closes the file on every return path of Read.
struct File {
  FILE* f;
  ~File() {
    if (f) std::fclose(f);
  }
};

// The data chunk of a file whose format was read: straight into `out.samples`.
std::string ReadData(FILE* f, uint32_t size, Pcm16& out) {
  // The size is in bytes, so 400 gives 200 samples; an odd last byte is left unread.
  out.samples.resize(size / 2);
  if (std::fread(out.samples.data(), 2, out.samples.size(), f) != out.samples.size()) return "truncated chunk";
  if constexpr (std::endian::native != std::endian::little) {
    for (int16_t& s : out.samples) {
      unsigned char b[2];
      std::memcpy(b, &s, 2);
      s = static_cast<int16_t>(ReadU16(b));
    }
  }
  return {};
}

}  // namespace

// On failure the output may already hold the channels and frequency of the format chunk.
std::string Read(const std::string& path, Pcm16& out) {
  File file{std::fopen(path.c_str(), "rb")};
  FILE* f = file.f;
  if (!f) return "cannot open the sound file";
  // A chunk is never trusted to be shorter than it says: a damaged size would otherwise make us
  // take gigabytes before the read comes up short.
  std::fseek(f, 0, SEEK_END);
  const long fileSize = std::ftell(f);
  std::fseek(f, 0, SEEK_SET);
  unsigned char riff[12];
  if (std::fread(riff, 1, sizeof riff, f) != sizeof riff || std::memcmp(riff, "RIFF", 4) != 0 ||
      std::memcmp(riff + 8, "WAVE", 4) != 0)
    return "not a WAV file";
  bool haveFormat = false;
  unsigned char chunk[8];
  while (std::fread(chunk, 1, sizeof chunk, f) == sizeof chunk) {
    const uint32_t size = ReadU32(chunk + 4);
    // The position is already past the chunk's 8-byte header, so the size is compared with what is
    // really left.
    if (static_cast<long long>(size) > fileSize - std::ftell(f)) return "truncated chunk";
    if (std::memcmp(chunk, "fmt ", 4) == 0) {
      unsigned char fmt[16];
      if (size < 16) return "bad format chunk";
      if (std::fread(fmt, 1, sizeof fmt, f) != sizeof fmt) return "truncated chunk";
      if (ReadU16(fmt) != 1 || ReadU16(fmt + 14) != 16) return "only 16-bit PCM is supported";
      out.channels = ReadU16(fmt + 2);
      out.frequency = static_cast<int>(ReadU32(fmt + 4));
      if (out.channels < 1 || out.channels > 2) return "only mono and stereo are supported";
      if (out.frequency <= 0) return "bad sample rate";
      haveFormat = true;
      // Skips any format extension after the 16 bytes read, plus padding: a size of 18 skips 2
      // more bytes.
      if (std::fseek(f, static_cast<long>(size - 16 + (size & 1u)), SEEK_CUR) != 0) return "truncated chunk";
    } else if (std::memcmp(chunk, "data", 4) == 0) {
      if (!haveFormat) return "sound data before its format";
      return ReadData(f, size, out);
    } else if (std::fseek(f, static_cast<long>(size + (size & 1u)), SEEK_CUR) != 0) {  // chunks are padded to even sizes
      return "truncated chunk";
    }
  }
  return "no sound data";
}

}  // namespace gw::wav
