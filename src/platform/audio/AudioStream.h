#pragma once
// Long clips (the music) stay on disk as Ogg Vorbis and are decoded in chunks while they play.
// Only the output drivers that make sound open a decoder; loading a clip reads no more than the
// format and the length from the file's first and last pages, so a headless run never decodes.
#include <cstdint>
#include <memory>
#include <string>

namespace gw {

struct StreamInfo {
  int channels = 0;
  int frequency = 0;
  int64_t frames = 0;  // samples per channel
};

class AudioStream {
 public:
  AudioStream();
  ~AudioStream();
  AudioStream(const AudioStream&) = delete;
  AudioStream& operator=(const AudioStream&) = delete;

  // Format and length of an Ogg Vorbis file, read from its pages without decoding anything.
  // Empty on success, otherwise what is wrong with the file.
  static std::string ReadInfo(const std::string& path, StreamInfo& out);

  // Opens `path` for decoding (closing what was open); false if it is not a Vorbis file.
  bool Open(const std::string& path);
  void Close();
  bool isOpen() const;
  const std::string& path() const { return path_; }
  int channels() const;
  int frequency() const;

  // Decodes up to `frames` frames of interleaved 16-bit samples into `out`; fewer only at the end
  // of the stream (0 there), or -1 on a decoding error.
  int Read(int16_t* out, int frames);
  // Puts the decoder at `frame` (clamped to the stream); false if the file cannot seek.
  bool Seek(int64_t frame);

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
  std::string path_;
};

}  // namespace gw
