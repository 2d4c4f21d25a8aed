#pragma once
// The engine-owned side of audio: the registry of live sources, the listener, the backend and the
// end-of-frame step that advances playback and (on a device) maps voices onto real sources.
#include <memory>
#include <string>
#include <vector>

#include "platform/audio/AudioOutput.h"
#include "platform/core/Engine.h"
#include "platform/core/Object.h"

namespace gw {

class AudioSource;
class AudioListener;
struct AudioVoice;
class Transform;

// The listener pose the backends hear from.
struct ListenerPose {
  Vec3 position{0};
  Quat rotation{1, 0, 0, 0};
};

// A voice as a backend sees it in one frame.
struct VoiceMix {
  AudioSource* source;
  AudioVoice* voice;
  float gain;      // volume, mute, volume scale and roll-off applied
  Vec3 direction;  // listener space (x right, y up, z forward), blended toward front by 2D-ness
  float pitch;
  bool loop;
  int priority;
};

class AudioDriver {
 public:
  virtual ~AudioDriver() = default;
  virtual AudioBackend kind() const = 0;
  // After playback advanced: render this frame. `mix` lists every playing voice; the driver may
  // change each voice's `real` slot.
  virtual void Mix(std::vector<VoiceMix>& mix, double unscaledDelta) = 0;
  // Paused voices keep their slot, silent.
  virtual void Pause(AudioVoice&) {}
  // A voice stops or its source dies: give the slot back.
  virtual void Release(AudioVoice&) {}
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
  void Use(AudioBackend backend);
  AudioBackend backend() const;
  AudioDriver& driver() { return *driver_; }
  int maxRealVoices() const { return maxRealVoices_; }
  void SetMaxRealVoices(int count);
  int sampleRate() const { return 44100; }

  ListenerPose listener();
  void OnEndFrame() override;

 private:
  std::unique_ptr<AudioDriver> driver_;
  std::vector<Ref<AudioSource>> sources_;
  std::vector<VoiceMix> mix_;
  Ref<AudioListener> listener_;
  Ref<Entity> cameraEntity_;
  int maxRealVoices_ = 32;
};

// Drivers. MakeDeviceDriver/MakeLoopbackDriver return null when OpenAL cannot open one.
std::unique_ptr<AudioDriver> MakeNullDriver();
std::unique_ptr<AudioDriver> MakeDeviceDriver(int maxRealVoices, int sampleRate);
std::unique_ptr<AudioDriver> MakeLoopbackDriver(int maxRealVoices, int sampleRate);

}  // namespace gw
