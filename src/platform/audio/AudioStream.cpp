/*
 * Does two separate jobs: ReadInfo takes format and length straight from the bytes of the Ogg
 * pages, while the other methods decode through vorbisfile. Open has to succeed before Read or
 * Seek can work, and those two share the decoder's single position. Open starts by closing, and
 * the destructor closes too, so an object holds at most one file.
 */
#include "platform/audio/AudioStream.h"

#include <vorbis/vorbisfile.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <vector>

namespace gw {

namespace {

// Closes the file on each of ReadInfo's early returns.
struct File {
  FILE* f;
  ~File() {
    if (f) std::fclose(f);
  }
};

// Builds the value from its lowest byte upward in the file, so the result does not depend on the
// host's byte order.
uint64_t ReadU64(const unsigned char* p) {
  uint64_t v = 0;
  for (int i = 7; i >= 0; --i) v = v << 8 | p[i];
  return v;
}
uint32_t ReadU32(const unsigned char* p) {
  return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 | static_cast<uint32_t>(p[2]) << 16 |
         static_cast<uint32_t>(p[3]) << 24;
}

// An Ogg page header: "OggS", version 0, flags, granule position (8), serial (4), sequence (4),
// checksum (4), segment count, segment table.
constexpr std::size_t kPageHeader = 27;
// 27 + 255 + 65025 = 65307 bytes, so a tail of this size holds the whole last page.
constexpr std::size_t kMaxPage = kPageHeader + 255 + 255 * 255;

}  // namespace

std::string AudioStream::ReadInfo(const std::string& path, StreamInfo& out) {
  File file{std::fopen(path.c_str(), "rb")};
  if (!file.f) return "cannot open the sound file";
  // The first page holds the identification header alone: packet type 1, "vorbis", version (4),
  // channels (1), rate (4).
  unsigned char first[kPageHeader + 255 + 30];
  const std::size_t got = std::fread(first, 1, sizeof first, file.f);
  if (got < kPageHeader + 1 || std::memcmp(first, "OggS", 4) != 0) return "not an Ogg file";
  const std::size_t segments = first[26];
  const std::size_t packet = kPageHeader + segments;
  // The 16 bytes run from the packet type to the end of the rate: 1 + 6 + 4 + 1 + 4. With one
  // segment the packet starts at 28, putting channels at 39 and the rate at 40.
  if (got < packet + 16 || first[packet] != 1 || std::memcmp(first + packet + 1, "vorbis", 6) != 0)
    return "not an Ogg Vorbis file";
  const uint32_t serial = ReadU32(first + 14);
  out.channels = first[packet + 11];
  out.frequency = static_cast<int>(ReadU32(first + packet + 12));
  if (out.channels < 1 || out.channels > 2) return "only mono and stereo are supported";
  if (out.frequency <= 0) return "bad sample rate";

  // The last page of the stream carries the granule position of its last sample: the length.
  std::fseek(file.f, 0, SEEK_END);
  const long size = std::ftell(file.f);
  const long from = std::max(0L, size - static_cast<long>(kMaxPage));
  std::vector<unsigned char> tail(static_cast<std::size_t>(size - from));
  std::fseek(file.f, from, SEEK_SET);
  if (std::fread(tail.data(), 1, tail.size(), file.f) != tail.size()) return "cannot read the sound file";
  // Searches backward so that the first match is the last page. The start leaves room for a full
  // header: in a 100-byte tail the first offset tried is 73, and 73 + 27 = 100. A file shorter
  // than a header skips the loop.
  for (std::size_t at = tail.size() >= kPageHeader ? tail.size() - kPageHeader + 1 : 0; at-- > 0;) {
    const unsigned char* p = tail.data() + at;
    if (std::memcmp(p, "OggS", 4) != 0 || p[4] != 0 || ReadU32(p + 14) != serial) continue;
    const uint64_t granule = ReadU64(p + 6);
    if (granule == ~uint64_t{0}) continue;  // a page on which no packet ends
    out.frames = static_cast<int64_t>(granule);
    return {};
  }
  return "no end of stream";
}

struct AudioStream::Impl {
  OggVorbis_File vf{};
};

AudioStream::AudioStream() = default;
AudioStream::~AudioStream() { Close(); }

bool AudioStream::Open(const std::string& path) {
  Close();
  auto impl = std::make_unique<Impl>();
  if (ov_fopen(path.c_str(), &impl->vf) != 0) return false;
  // Set only on success, so a failed Open leaves the stream closed, with the previous file already
  // gone.
  impl_ = std::move(impl);
  path_ = path;
  return true;
}

void AudioStream::Close() {
  // Must come before the reset: ov_clear frees the decoder's buffers and closes the file that
  // ov_fopen opened.
  if (impl_) ov_clear(&impl_->vf);
  impl_.reset();
  path_.clear();
}

bool AudioStream::isOpen() const { return impl_ != nullptr; }
int AudioStream::channels() const { return impl_ ? ov_info(&impl_->vf, -1)->channels : 0; }
int AudioStream::frequency() const { return impl_ ? static_cast<int>(ov_info(&impl_->vf, -1)->rate) : 0; }

int AudioStream::Read(int16_t* out, int frames) {
  if (!impl_) return -1;
  const int ch = channels();
  const int wanted = frames * ch * 2;
  int bytes = 0;
  char* dst = reinterpret_cast<char*>(out);
  // ov_read may return less than was asked for, so the loop goes on until the buffer is full or
  // the stream ends. An error returns -1 even if earlier passes decoded something.
  while (bytes < wanted) {
    int section = 0;
    const long n = ov_read(&impl_->vf, dst + bytes, wanted - bytes, 0, 2, 1, &section);
    if (n == OV_HOLE) continue;  // a gap in the pages: the decoder picks up after it
    if (n < 0) return -1;
    if (n == 0) break;
    bytes += static_cast<int>(n);
  }
  return bytes / (ch * 2);
}

bool AudioStream::Seek(int64_t frame) {
  if (!impl_) return false;
  const ogg_int64_t total = ov_pcm_total(&impl_->vf, -1);
  // ov_pcm_total is negative when the length is unknown; raising it to 0 keeps the clamp's bounds
  // in order.
  return ov_pcm_seek(&impl_->vf, std::clamp<ogg_int64_t>(frame, 0, std::max<ogg_int64_t>(total, 0))) == 0;
}

}  // namespace gw
