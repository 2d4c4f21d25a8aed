#include "platform/audio/Wav.h"

#include <algorithm>
#include <bit>
#include <cstdio>
#include <cstring>
#include <fstream>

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

std::array<unsigned char, 44> Header(int channels, int frequency, uint32_t frames) {
  std::array<unsigned char, 44> h{};
  uint32_t dataBytes = frames * static_cast<uint32_t>(channels) * 2u;
  std::memcpy(h.data(), "RIFF", 4);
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

bool Write(const std::string& path, int channels, int frequency, const std::vector<int16_t>& samples) {
  FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) return false;
  auto h = Header(channels, frequency, static_cast<uint32_t>(samples.size() / static_cast<std::size_t>(channels)));
  std::vector<unsigned char> body(samples.size() * 2);
  for (std::size_t i = 0; i < samples.size(); ++i) PutU16(body.data() + 2 * i, static_cast<uint16_t>(samples[i]));
  bool ok = std::fwrite(h.data(), 1, h.size(), f) == h.size() && std::fwrite(body.data(), 1, body.size(), f) == body.size();
  return std::fclose(f) == 0 && ok;
}

std::string Read(const std::string& path, Pcm16& out) {
  std::ifstream in(path, std::ios::binary | std::ios::ate);
  if (!in) return "cannot open the sound file";
  std::vector<unsigned char> bytes(static_cast<std::size_t>(std::max<std::streamoff>(in.tellg(), 0)));
  in.seekg(0);
  if (!in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(bytes.size())))
    return "cannot read the sound file";
  if (bytes.size() < 12 || std::memcmp(bytes.data(), "RIFF", 4) != 0 || std::memcmp(bytes.data() + 8, "WAVE", 4) != 0)
    return "not a WAV file";
  bool haveFormat = false;
  std::size_t pos = 12;
  while (pos + 8 <= bytes.size()) {
    const unsigned char* chunk = bytes.data() + pos;
    uint32_t size = ReadU32(chunk + 4);
    std::size_t body = pos + 8;
    if (size > bytes.size() - body) return "truncated chunk";
    if (std::memcmp(chunk, "fmt ", 4) == 0) {
      if (size < 16) return "bad format chunk";
      if (ReadU16(chunk + 8) != 1 || ReadU16(chunk + 22) != 16) return "only 16-bit PCM is supported";
      out.channels = ReadU16(chunk + 10);
      out.frequency = static_cast<int>(ReadU32(chunk + 12));
      if (out.channels < 1 || out.channels > 2) return "only mono and stereo are supported";
      if (out.frequency <= 0) return "bad sample rate";
      haveFormat = true;
    } else if (std::memcmp(chunk, "data", 4) == 0) {
      if (!haveFormat) return "sound data before its format";
      out.samples.resize(size / 2);
      if constexpr (std::endian::native == std::endian::little) {
        std::memcpy(out.samples.data(), bytes.data() + body, out.samples.size() * 2);
      } else {
        for (std::size_t i = 0; i < out.samples.size(); ++i)
          out.samples[i] = static_cast<int16_t>(ReadU16(bytes.data() + body + 2 * i));
      }
      return {};
    }
    pos = body + size + (size & 1u);  // chunks are padded to even sizes
  }
  return "no sound data";
}

}  // namespace gw::wav
