#pragma once
// The engine-owned side of audio: the registry of live sources, the listener, the output driver
// and the end-of-frame step that mixes this frame and then advances playback. While the game's
// time is held (a full-screen ad is up) every voice is held where it is, without touching the
// sources' own paused state, so the game's pause and resume lists stay as they were.
#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/audio/AudioOutput.h"
#include "platform/core/Engine.h"
#include "platform/core/Object.h"

namespace gw {

class AudioSource;
class AudioListener;
enum class AudioMixGroup;
struct AudioVoice;

// The listener pose the drivers hear from.
struct ListenerPose {
  Vec3 position{0};
  Quat rotation{1, 0, 0, 0};
};

// One voice as a driver sees it in one frame.
struct VoiceMix {
  AudioVoice* voice;
  float gain;      // volume, mute, volume scale and roll-off applied
  Vec3 direction;  // unit, listener space (x right, y up, z forward), pulled to the front when 2D
  float pitch;
  bool loop;
  bool paused;     // by its source, or everything is held (TimeState::held)
  int priority;
  uint32_t order;  // position in the frame's list, for ties
};

// Where voices become sound. A driver may bind a voice to one of its real sources by setting
// voice.real; a bound voice carries the cue it was started with, so a restart or seek (new cue)
// is noticed. Voices it was given no room for stay virtual (real = -1).
class AudioDriver {
 public:
  virtual ~AudioDriver() = default;
  virtual AudioBackend kind() const = 0;
  // Renders this frame: `mix` holds every active voice, paused ones included.
  virtual void Mix(std::vector<VoiceMix>& mix, double unscaledDelta) = 0;
  virtual int realVoiceCount() const { return 0; }
  virtual void SetMaxRealVoices(int) {}
  virtual bool StartRecording(const std::string&) { return false; }
  virtual void StopRecording() {}
  virtual void StartCapture() {}
  virtual std::vector<float> TakeCapture() { return {}; }
};

class AudioSystem final : public EngineSystem {
 public:
  AudioSystem();
  ~AudioSystem() override;

  void Register(AudioSource* source);
  const std::vector<Ref<AudioSource>>& sources() const { return sources_; }
  uint32_t NextCue() { return ++cues_; }

  // Switches the driver; Device and Loopback fall back to Null with one log line.
  void Use(AudioBackend backend);
  AudioBackend backend() const { return driver_->kind(); }
  AudioDriver& driver() { return *driver_; }
  int maxRealVoices() const { return maxRealVoices_; }
  void SetMaxRealVoices(int count);
  static constexpr int kSampleRate = 44100;

  // The gain of every source in `group`, 0..1 (1 at start), on top of each source's own volume.
  void SetGroupGain(AudioMixGroup group, float gain);
  float groupGain(AudioMixGroup group) const { return groupGains_[static_cast<std::size_t>(group)]; }

  ListenerPose listener();
  void OnEndFrame() override;

 private:
  std::unique_ptr<AudioDriver> driver_;
  static constexpr std::size_t kSourceRoom = 256;
  static constexpr std::size_t kVoiceRoom = 512;
  std::vector<Ref<AudioSource>> sources_;
  std::vector<VoiceMix> mix_;
  Ref<AudioListener> listener_;
  Ref<Entity> camera_;
  uint32_t cues_ = 0;
  int maxRealVoices_ = 32;
  std::array<float, 2> groupGains_{1.0f, 1.0f};  // by AudioMixGroup
};

// MakeOpenALDriver returns null when OpenAL cannot open the device (or has no loopback).
std::unique_ptr<AudioDriver> MakeNullDriver();
std::unique_ptr<AudioDriver> MakeOpenALDriver(bool loopback, int maxRealVoices, int sampleRate);

}  // namespace gw
