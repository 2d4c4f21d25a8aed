// OpenAL Soft output: the sound device, or the loopback device that mixes on demand (recording,
// tests). Voices are mapped onto a capped set of real sources by audibility every frame. Every
// source is listener-relative with distance attenuation off: the gain and the direction come
// ready-made from the audio system, so all backends agree on what a voice sounds like.
//
// Streamed clips (the music) are decoded here and nowhere else: a real source that plays one
// keeps a decoder and a short queue of buffers, refilled every frame as OpenAL finishes them. A
// loop point is decoded into the same buffer as the end it follows, so neither a buffer boundary
// nor the loop leaves a gap.
#include <AL/al.h>
#include <AL/alc.h>
#include <AL/alext.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <map>

#include "platform/audio/AudioSource.h"
#include "platform/audio/AudioStream.h"
#include "platform/audio/AudioSystem.h"
#include "platform/audio/Wav.h"
#include "platform/core/Log.h"

namespace gw {

namespace {

class OpenALDriver final : public AudioDriver {
 public:
  OpenALDriver(bool loopback, int maxVoices, int sampleRate)
      : loopback_(loopback), maxVoices_(maxVoices), sampleRate_(sampleRate) {}
  ~OpenALDriver() override;
  bool Open();

  AudioBackend kind() const override { return loopback_ ? AudioBackend::Loopback : AudioBackend::Device; }
  void Mix(std::vector<VoiceMix>& mix, double unscaledDelta) override;
  int realVoiceCount() const override;
  void SetMaxRealVoices(int count) override { maxVoices_ = count; }
  bool StartRecording(const std::string& path) override;
  void StopRecording() override;
  void StartCapture() override { capturing_ = true; }
  std::vector<float> TakeCapture() override { return std::exchange(capture_, {}); }

 private:
  // Four chunks of 8192 frames keep about 0.7 s queued: a window's frame hitch of a third of a
  // second (the longest frame time counts) does not run the queue dry.
  static constexpr int kStreamBuffers = 4;
  static constexpr int kStreamChunk = 8192;
  struct Stream {
    AudioStream decoder;
    std::array<ALuint, kStreamBuffers> buffers{};
    bool ended = false;  // the decoder reached the end of a clip that does not loop
  };
  struct Slot {
    ALuint source = 0;
    uint32_t cue = 0;  // cue of the bound voice; 0 = free
    bool reversed = false;
    bool claimed = false;
    bool draining = false;  // no voice any more, left to finish its last moments
    std::unique_ptr<Stream> stream;  // made the first time the slot plays a streamed clip
  };
  struct Buffers {
    std::weak_ptr<AudioClip> clip;
    ALuint forward = 0;
    ALuint backward = 0;
  };

  void MakeCurrent() const {
    if (alcGetCurrentContext() != context_) alcMakeContextCurrent(context_);
  }
  ALuint BufferFor(const std::shared_ptr<AudioClip>& clip, bool reversed);
  void Cue(Slot& slot, const VoiceMix& m);
  void CueStream(Slot& slot, const VoiceMix& m);
  bool Fill(Stream& stream, ALuint buffer, bool loop);
  void Refill(Slot& slot, bool loop);
  static bool Reversed(const VoiceMix& m) { return m.pitch < 0 && !m.voice->clip->streamed(); }
  void Apply(Slot& slot, const VoiceMix& m);
  void Free(Slot& slot);
  bool Busy(Slot& slot);
  void DropBuffer(ALuint& id);
  void CollectBuffers();
  void Render(double seconds);
  void FinishWavHeader();

  static constexpr int kDrainSpare = 8;  // sources beyond the cap for clips finishing

  bool loopback_;
  int maxVoices_;
  int sampleRate_;
  ALCdevice* device_ = nullptr;
  ALCcontext* context_ = nullptr;
  LPALCRENDERSAMPLESSOFT renderSamples_ = nullptr;
  std::vector<Slot> slots_;
  std::map<const AudioClip*, Buffers> buffers_;
  std::size_t buffersAtLastCollect_ = 0;

  double pendingFrames_ = 0;
  std::vector<float> block_;
  std::vector<int16_t> block16_;
  std::vector<int16_t> chunk_;  // one decoded stream chunk
  bool capturing_ = false;
  std::vector<float> capture_;
  FILE* wav_ = nullptr;
  uint32_t wavFrames_ = 0;
  uint32_t wavFramesInHeader_ = 0;
};

bool OpenALDriver::Open() {
  if (loopback_) {
    if (!alcIsExtensionPresent(nullptr, "ALC_SOFT_loopback")) return false;
    auto openLoopback =
        reinterpret_cast<LPALCLOOPBACKOPENDEVICESOFT>(alcGetProcAddress(nullptr, "alcLoopbackOpenDeviceSOFT"));
    renderSamples_ = reinterpret_cast<LPALCRENDERSAMPLESSOFT>(alcGetProcAddress(nullptr, "alcRenderSamplesSOFT"));
    if (!openLoopback || !renderSamples_) return false;
    device_ = openLoopback(nullptr);
    if (!device_) return false;
    const ALCint attrs[] = {ALC_FORMAT_CHANNELS_SOFT, ALC_STEREO_SOFT, ALC_FORMAT_TYPE_SOFT, ALC_FLOAT_SOFT,
                            ALC_FREQUENCY, sampleRate_, ALC_HRTF_SOFT, ALC_FALSE, 0};
    context_ = alcCreateContext(device_, attrs);
  } else {
    device_ = alcOpenDevice(nullptr);
    if (!device_) return false;
    context_ = alcCreateContext(device_, nullptr);
  }
  if (!context_) return false;
  MakeCurrent();
  alDistanceModel(AL_NONE);
  alDopplerFactor(0.0f);
  return true;
}

OpenALDriver::~OpenALDriver() {
  StopRecording();
  if (context_) {
    MakeCurrent();
    for (auto& s : slots_) {
      alSourceStop(s.source);
      alSourcei(s.source, AL_BUFFER, 0);
      alDeleteSources(1, &s.source);
      if (s.stream) alDeleteBuffers(kStreamBuffers, s.stream->buffers.data());
    }
    for (auto& [clip, b] : buffers_) {
      if (b.forward) alDeleteBuffers(1, &b.forward);
      if (b.backward) alDeleteBuffers(1, &b.backward);
    }
    alcMakeContextCurrent(nullptr);
    alcDestroyContext(context_);
  }
  if (device_) alcCloseDevice(device_);
}

int OpenALDriver::realVoiceCount() const {
  return static_cast<int>(std::count_if(slots_.begin(), slots_.end(), [](const Slot& s) { return s.cue != 0; }));
}

ALuint OpenALDriver::BufferFor(const std::shared_ptr<AudioClip>& clip, bool reversed) {
  Buffers& b = buffers_[clip.get()];
  if (b.clip.expired()) {  // the address was reused by a new clip: the old one's voices are gone
    DropBuffer(b.forward);
    DropBuffer(b.backward);
  }
  b.clip = clip;
  ALuint& id = reversed ? b.backward : b.forward;
  if (id) return id;
  const int ch = clip->channels();
  const ALenum format = ch == 2 ? AL_FORMAT_STEREO16 : AL_FORMAT_MONO16;
  const auto& pcm = clip->pcm();
  alGenBuffers(1, &id);
  if (!reversed) {
    alBufferData(id, format, pcm.data(), static_cast<ALsizei>(pcm.size() * sizeof(int16_t)), clip->frequency());
  } else {
    // Backward playback plays a mirrored copy: OpenAL rejects negative pitch.
    std::vector<int16_t> mirrored(pcm.size());
    const std::size_t frames = static_cast<std::size_t>(clip->samples());
    for (std::size_t f = 0; f < frames; ++f)
      for (int c = 0; c < ch; ++c)
        mirrored[f * ch + static_cast<std::size_t>(c)] = pcm[(frames - 1 - f) * ch + static_cast<std::size_t>(c)];
    alBufferData(id, format, mirrored.data(), static_cast<ALsizei>(mirrored.size() * sizeof(int16_t)),
                 clip->frequency());
  }
  return id;
}

void OpenALDriver::Cue(Slot& slot, const VoiceMix& m) {
  const AudioVoice& v = *m.voice;
  if (v.clip->streamed()) {
    CueStream(slot, m);
    return;
  }
  const bool reversed = m.pitch < 0;
  if (slot.stream) slot.stream->decoder.Close();  // the slot played music before
  alSourceRewind(slot.source);
  alSourcei(slot.source, AL_BUFFER, static_cast<ALint>(BufferFor(v.clip, reversed)));
  alSourcei(slot.source, AL_SOURCE_RELATIVE, AL_TRUE);
  alSourcef(slot.source, AL_ROLLOFF_FACTOR, 0.0f);
  const double len = v.clip->length();
  const double at = reversed ? len - v.position : v.position;
  const int last = std::max(v.clip->samples() - 1, 0);
  const int offset = std::clamp(static_cast<int>(std::lround(at * v.clip->frequency())), 0, last);
  alSourcei(slot.source, AL_SAMPLE_OFFSET, offset);
  slot.cue = v.cue;
  slot.reversed = reversed;
}

void OpenALDriver::CueStream(Slot& slot, const VoiceMix& m) {
  const AudioVoice& v = *m.voice;
  const ALuint src = slot.source;
  // Rewound, not stopped: a stopped source counts its whole queue as played, and the first
  // refill would skip the chunks just queued.
  alSourceRewind(src);
  alSourcei(src, AL_BUFFER, 0);  // lets go of every queued buffer
  if (!slot.stream) {
    slot.stream = std::make_unique<Stream>();
    alGenBuffers(kStreamBuffers, slot.stream->buffers.data());
  }
  Stream& st = *slot.stream;
  slot.cue = v.cue;
  slot.reversed = false;  // a streamed clip plays forward at any pitch: it has no mirrored copy
  if (st.decoder.path() != v.clip->streamPath() && !st.decoder.Open(v.clip->streamPath())) {
    Log::Error("Audio: cannot decode " + v.clip->streamPath());
    return;
  }
  st.decoder.Seek(static_cast<int64_t>(std::llround(v.position * v.clip->frequency())));
  st.ended = false;
  chunk_.resize(static_cast<std::size_t>(kStreamChunk) * 2);
  for (ALuint b : st.buffers)
    if (Fill(st, b, m.loop)) alSourceQueueBuffers(src, 1, &b);
  alSourcei(src, AL_SOURCE_RELATIVE, AL_TRUE);
  alSourcef(src, AL_ROLLOFF_FACTOR, 0.0f);
}

bool OpenALDriver::Fill(Stream& st, ALuint buffer, bool loop) {
  if (st.ended) return false;
  const int ch = st.decoder.channels();
  int frames = 0;
  bool wrapped = false;
  while (frames < kStreamChunk) {
    const int got = st.decoder.Read(chunk_.data() + static_cast<std::size_t>(frames * ch), kStreamChunk - frames);
    if (got > 0) {
      frames += got;
      wrapped = false;
      continue;
    }
    // The end (or a file that stopped decoding): a loop goes on from the start in the same chunk.
    // An empty stream would wrap for ever, so two ends in a row end it.
    if (got < 0 || !loop || wrapped || !st.decoder.Seek(0)) {
      st.ended = true;
      break;
    }
    wrapped = true;
  }
  if (frames == 0) return false;
  alBufferData(buffer, ch == 2 ? AL_FORMAT_STEREO16 : AL_FORMAT_MONO16, chunk_.data(),
               static_cast<ALsizei>(frames * ch * static_cast<int>(sizeof(int16_t))), st.decoder.frequency());
  return true;
}

void OpenALDriver::Refill(Slot& slot, bool loop) {
  Stream& st = *slot.stream;
  ALint processed = 0;
  alGetSourcei(slot.source, AL_BUFFERS_PROCESSED, &processed);
  for (ALint i = 0; i < processed; ++i) {
    ALuint b = 0;
    alSourceUnqueueBuffers(slot.source, 1, &b);
    if (Fill(st, b, loop)) alSourceQueueBuffers(slot.source, 1, &b);
  }
}

void OpenALDriver::Apply(Slot& slot, const VoiceMix& m) {
  const ALuint src = slot.source;
  const bool streamed = m.voice->clip->streamed();
  alSourcef(src, AL_GAIN, m.gain);
  alSourcef(src, AL_PITCH, std::min(std::abs(m.pitch), 100.0f));
  // A stream loops in its decoder; OpenAL's looping would repeat the queue instead.
  alSourcei(src, AL_LOOPING, m.loop && !streamed ? AL_TRUE : AL_FALSE);
  // Our listener space is left-handed (z forward); OpenAL looks down -z.
  alSource3f(src, AL_POSITION, m.direction.x, m.direction.y, -m.direction.z);
  ALint state = AL_INITIAL;
  alGetSourcei(src, AL_SOURCE_STATE, &state);
  if (streamed && slot.stream) {
    Refill(slot, m.loop);
    ALint queued = 0;
    alGetSourcei(src, AL_BUFFERS_QUEUED, &queued);
    // A stream that ran dry before its end (a long stall) starts again from what is queued.
    if (state == AL_STOPPED && queued > 0) state = AL_INITIAL;
  }
  if (m.paused) {
    if (state == AL_PLAYING) alSourcePause(src);
  } else if (state == AL_INITIAL || state == AL_PAUSED) {
    alSourcePlay(src);  // a source that ran out on its own (AL_STOPPED) is left to the clock
  }
}

void OpenALDriver::Free(Slot& slot) {
  slot.cue = 0;
  if (slot.stream) {
    // A stream's last moments are in its queue, not in one buffer: it is cut like a looping clip.
    alSourceStop(slot.source);
    alSourcei(slot.source, AL_BUFFER, 0);
    slot.stream->decoder.Close();
    slot.draining = false;
    return;
  }
  // A clip about to end on its own is left to finish: a real device mixes a little behind the
  // clock, and cutting its last milliseconds would click.
  ALint state = AL_STOPPED, looping = AL_FALSE, offset = 0, buffer = 0;
  alGetSourcei(slot.source, AL_SOURCE_STATE, &state);
  alGetSourcei(slot.source, AL_LOOPING, &looping);
  alGetSourcei(slot.source, AL_SAMPLE_OFFSET, &offset);
  alGetSourcei(slot.source, AL_BUFFER, &buffer);
  if (state == AL_PLAYING && !looping && buffer) {
    ALint bytes = 0, channels = 1, frequency = 1;
    ALfloat pitch = 1;
    alGetBufferi(static_cast<ALuint>(buffer), AL_SIZE, &bytes);
    alGetBufferi(static_cast<ALuint>(buffer), AL_CHANNELS, &channels);
    alGetBufferi(static_cast<ALuint>(buffer), AL_FREQUENCY, &frequency);
    alGetSourcef(slot.source, AL_PITCH, &pitch);
    const double left = (bytes / (2.0 * std::max(channels, 1)) - offset) / std::max(frequency, 1) / std::max(pitch, 0.01f);
    if (left < 0.1) {
      slot.draining = true;
      return;
    }
  }
  alSourceStop(slot.source);
  alSourcei(slot.source, AL_BUFFER, 0);
  slot.draining = false;
}

bool OpenALDriver::Busy(Slot& slot) {
  if (slot.claimed) return true;
  if (!slot.draining) return false;
  ALint state = AL_STOPPED;
  alGetSourcei(slot.source, AL_SOURCE_STATE, &state);
  if (state == AL_PLAYING) return true;
  slot.draining = false;
  alSourcei(slot.source, AL_BUFFER, 0);
  return false;
}

void OpenALDriver::DropBuffer(ALuint& id) {
  if (!id) return;
  for (auto& s : slots_) {  // only a draining source can still hold a clip nobody uses
    ALint bound = 0;
    alGetSourcei(s.source, AL_BUFFER, &bound);
    if (static_cast<ALuint>(bound) == id) {
      alSourceStop(s.source);
      alSourcei(s.source, AL_BUFFER, 0);
      s.draining = false;
    }
  }
  alDeleteBuffers(1, &id);
  id = 0;
}

void OpenALDriver::Mix(std::vector<VoiceMix>& mix, double unscaledDelta) {
  MakeCurrent();
  // Most important first: priority, then what is heard loudest, then the order of the frame.
  // Paused voices only keep a source when there is room to spare.
  std::sort(mix.begin(), mix.end(), [](const VoiceMix& a, const VoiceMix& b) {
    if (a.paused != b.paused) return b.paused;
    if (a.priority != b.priority) return a.priority < b.priority;
    if (a.gain != b.gain) return a.gain > b.gain;
    return a.order < b.order;
  });
  const std::size_t audible = std::min(mix.size(), static_cast<std::size_t>(std::max(maxVoices_, 0)));

  for (auto& s : slots_) s.claimed = false;
  auto bound = [&](const AudioVoice& v) {
    return v.real >= 0 && static_cast<std::size_t>(v.real) < slots_.size() &&
           slots_[static_cast<std::size_t>(v.real)].cue == v.cue;
  };
  for (std::size_t i = 0; i < audible; ++i)
    if (bound(*mix[i].voice)) slots_[static_cast<std::size_t>(mix[i].voice->real)].claimed = true;
  std::size_t nextFree = 0;
  for (std::size_t i = 0; i < audible; ++i) {
    AudioVoice& v = *mix[i].voice;
    if (bound(v)) continue;
    while (nextFree < slots_.size() && Busy(slots_[nextFree])) ++nextFree;
    if (nextFree == slots_.size() && slots_.size() >= static_cast<std::size_t>(maxVoices_) + kDrainSpare) {
      // Every source is taken or still finishing a clip: cut the first one that is finishing.
      nextFree = 0;
      while (nextFree < slots_.size() && slots_[nextFree].claimed) ++nextFree;
    }
    if (nextFree == slots_.size()) {
      Slot s;
      alGetError();
      alGenSources(1, &s.source);
      if (alGetError() != AL_NO_ERROR) {  // the device has fewer sources than asked for
        maxVoices_ = std::max(static_cast<int>(slots_.size()) - kDrainSpare, 0);
        v.real = -1;
        continue;
      }
      slots_.push_back(std::move(s));
    }
    v.real = static_cast<int>(nextFree);
    slots_[nextFree].claimed = true;
    slots_[nextFree].draining = false;
    slots_[nextFree].cue = 0;  // not this voice yet: Cue below
  }
  for (std::size_t i = audible; i < mix.size(); ++i) mix[i].voice->real = -1;
  for (auto& s : slots_)
    if (!s.claimed && s.cue != 0) Free(s);

  for (std::size_t i = 0; i < audible; ++i) {
    const VoiceMix& m = mix[i];
    if (m.voice->real < 0) continue;
    Slot& slot = slots_[static_cast<std::size_t>(m.voice->real)];
    if (slot.cue != m.voice->cue || slot.reversed != Reversed(m)) Cue(slot, m);
    Apply(slot, m);
  }
  if (buffers_.size() > buffersAtLastCollect_ + 8) CollectBuffers();

  if (loopback_) Render(unscaledDelta);
}

void OpenALDriver::CollectBuffers() {
  for (auto it = buffers_.begin(); it != buffers_.end();) {
    if (it->second.clip.expired()) {
      DropBuffer(it->second.forward);
      DropBuffer(it->second.backward);
      it = buffers_.erase(it);
    } else {
      ++it;
    }
  }
  buffersAtLastCollect_ = buffers_.size();
}

void OpenALDriver::Render(double seconds) {
  pendingFrames_ += seconds * sampleRate_;
  const auto frames = static_cast<std::size_t>(pendingFrames_);
  pendingFrames_ -= static_cast<double>(frames);
  if (frames == 0) return;
  block_.resize(frames * 2);
  renderSamples_(device_, block_.data(), static_cast<ALCsizei>(frames));
  if (capturing_) capture_.insert(capture_.end(), block_.begin(), block_.end());
  if (wav_) {
    block16_.resize(block_.size());
    for (std::size_t i = 0; i < block_.size(); ++i)
      block16_[i] = wav::ToPcm16(block_[i]);
    std::fwrite(block16_.data(), sizeof(int16_t), block16_.size(), wav_);
    wavFrames_ += static_cast<uint32_t>(frames);
    // Keep the header current about once a second so that a killed run still leaves a valid file.
    if (wavFrames_ - wavFramesInHeader_ >= static_cast<uint32_t>(sampleRate_)) FinishWavHeader();
  }
}

bool OpenALDriver::StartRecording(const std::string& path) {
  StopRecording();
  wav_ = std::fopen(path.c_str(), "wb");
  if (!wav_) {
    Log::Error("Audio: cannot write " + path);
    return false;
  }
  wavFrames_ = 0;
  FinishWavHeader();
  return true;
}

void OpenALDriver::FinishWavHeader() {
  auto header = wav::Header(2, sampleRate_, wavFrames_);
  long end = std::ftell(wav_);
  std::fseek(wav_, 0, SEEK_SET);
  std::fwrite(header.data(), 1, header.size(), wav_);
  if (end > static_cast<long>(header.size())) std::fseek(wav_, end, SEEK_SET);
  std::fflush(wav_);
  wavFramesInHeader_ = wavFrames_;
}

void OpenALDriver::StopRecording() {
  if (!wav_) return;
  FinishWavHeader();
  std::fclose(wav_);
  wav_ = nullptr;
}

}  // namespace

std::unique_ptr<AudioDriver> MakeOpenALDriver(bool loopback, int maxRealVoices, int sampleRate) {
  auto driver = std::make_unique<OpenALDriver>(loopback, maxRealVoices, sampleRate);
  if (!driver->Open()) return nullptr;
  return driver;
}

}  // namespace gw
