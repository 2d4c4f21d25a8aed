#pragma once
// A sound emitter on an entity: one main clip (Play/Stop/Pause/UnPause, looping, seekable) plus
// any number of overlapping one-shots. Playback advances with unscaled time in every backend, so
// a clip ends on schedule headless too and isPlaying/time read the same with or without a device.
//
// Pitch is the playback rate; a negative pitch plays the clip backward from where it is. Play()
// on a paused source resumes it where it was (with the current pitch); on a stopped or playing
// source it starts the clip afresh (from the end when the pitch is negative). A source that is
// disabled or on an inactive entity does not play; disabling it stops it.
#include <array>
#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "platform/audio/AudioClip.h"
#include "platform/core/CacheAllocator.h"
#include "platform/core/Component.h"

namespace gw {

enum class AudioRolloffMode { Logarithmic, Linear };
// Which volume of the mix a source answers to: the player sets music and effects apart.
enum class AudioMixGroup { Effects, Music };
template <>
struct EnumNames<AudioMixGroup> {
  static constexpr std::array<const char*, 2> names{"Effects", "Music"};
};
template <>
struct EnumNames<AudioRolloffMode> {
  static constexpr std::array<const char*, 2> names{"Logarithmic", "Linear"};
};

// One sound in flight: the main clip of a source or one of its one-shots. The device backend maps
// voices onto real device sources; a voice without one is virtual and keeps its position anyway.
struct AudioVoice {
  std::shared_ptr<AudioClip> clip;
  double position = 0;     // seconds into the clip
  float volumeScale = 1;   // one-shots' scale; 1 for the main clip
  bool active = false;
  bool paused = false;
  int real = -1;           // device voice slot, -1 when virtual
  uint32_t cue = 0;        // bumped on every start or seek; the device re-cues when it changes
};

class AudioSource final : public Component {
  GW_COMPONENT(AudioSource, Component)

  std::shared_ptr<AudioClip> clip;
  float volume = 1.0f;        // 0..1
  float pitch = 1.0f;         // playback rate; negative plays backward
  bool mute = false;
  bool loop = false;
  bool playOnAwake = true;    // plays `clip` each time the source is enabled
  float spatialBlend = 0.0f;  // 0: 2D (no panning, no distance), 1: fully 3D
  AudioRolloffMode rolloffMode = AudioRolloffMode::Logarithmic;
  float minDistance = 1.0f;   // full volume up to here
  float maxDistance = 500.0f; // logarithmic stops falling here; linear reaches silence here
  int priority = 128;         // 0 most important .. 256 least, when device voices run short
  AudioMixGroup mixGroup = AudioMixGroup::Effects;  // its group's gain scales it (AudioSystem)

  void Play();
  // Plays `oneShotClip` once over whatever the source plays, scaled by volumeScale; the source's
  // own clip is left alone. Paused, stopped and muted along with the source.
  void PlayOneShot(const std::shared_ptr<AudioClip>& oneShotClip, float volumeScale = 1.0f);
  void Stop();   // the main clip and every one-shot
  void Pause();  // keeps the position of everything playing
  void UnPause();

  // True while the main clip or a one-shot plays (not paused); a one-shot started on a paused
  // source plays while the rest stays paused.
  bool isPlaying() const { return playing_; }
  bool isPaused() const { return paused_; }  // something is paused and waits for UnPause/Play
  // Position of the main clip in seconds (0 when stopped).
  float time() const { return main_.active ? static_cast<float>(main_.position) : 0.0f; }
  void SetTime(float seconds);

  // Gain from volume, mute and, weighted by spatialBlend, the distance roll-off at `distance`.
  float GainAt(float distance, float volumeScale = 1.0f) const;
  // Distance attenuation alone (1 inside minDistance).
  float Rolloff(float distance) const;

  static void Reflect(TypeBuilder<AudioSource>& t);

  // Every source of the scene that has been created, as handles (null once destroyed): the live
  // sources without building a list, so pausing all audio allocates nothing. A source on an
  // inactive entity is in it but never plays.
  static std::span<const Ref<AudioSource>> All();

  AudioSource();
  void Awake() override;
  void OnEnable() override;
  void OnDisable() override;

  // ---- used by the audio system ----
  bool hasVoices() const { return playing_ || paused_; }
  AudioVoice& mainVoice() { return main_; }
  CacheVector<AudioVoice>& oneShots() { return oneShots_; }
  // Moves every active voice on by `seconds` of unscaled time at the current pitch; voices that
  // reach the end stop (the main clip wraps when looping). Paused voices stay where they are.
  void Advance(double seconds);

 private:
  bool EnsureRegistered();  // false when the source may not play (inactive or disabled)
  void StartVoice(AudioVoice& v, const std::shared_ptr<AudioClip>& c);
  void RefreshState();

  bool playing_ = false;
  bool paused_ = false;
  AudioVoice main_;
  static constexpr std::size_t kOneShotRoom = 4;  // one-shots in flight before the list grows
  CacheVector<AudioVoice> oneShots_;  // its room is made with every clone of a source in play
  bool registered_ = false;
};

}  // namespace gw
