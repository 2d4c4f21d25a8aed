/*
 * Tracks what a source plays as voices, one main and a list of one-shots, whose positions move
 * with time and not with the device. Play, Pause and the like only change voice state; at the end
 * of a frame AudioSystem mixes the voices and then calls Advance, which moves them on and drops
 * finished ones. playing_ and paused_ cache that state, so a method that starts, stops or pauses
 * voices must finish with RefreshState.
 */
#include "platform/audio/AudioSource.h"

#include <algorithm>
#include <cmath>

#include "platform/audio/AudioSystem.h"
#include "platform/core/Engine.h"
#include "platform/core/Entity.h"

namespace gw {

GW_REGISTER(AudioSource)

void AudioSource::Reflect(TypeBuilder<AudioSource>& t) {
  t.Fields<&AudioSource::clip, &AudioSource::volume, &AudioSource::pitch, &AudioSource::mute,
      &AudioSource::loop, &AudioSource::playOnAwake, &AudioSource::spatialBlend,
      &AudioSource::rolloffMode, &AudioSource::minDistance, &AudioSource::maxDistance,
      &AudioSource::priority, &AudioSource::mixGroup>()
      .Methods<&AudioSource::Play, &AudioSource::Stop, &AudioSource::Pause,
          &AudioSource::UnPause>();
}

// Room for a few one-shots from the start: a source's first hit or strike sound in play then
// does not reach the heap (clones made ahead of play are built, not woken, before it).
AudioSource::AudioSource() { oneShots_.reserve(kOneShotRoom); }

void AudioSource::Awake() { EnsureRegistered(); }

std::span<const Ref<AudioSource>> AudioSource::All() { return Engine::Get().GetSystem<AudioSystem>().sources(); }

void AudioSource::OnEnable() {
  if (playOnAwake && clip) Play();
}

void AudioSource::OnDisable() { Stop(); }

// Play may come before Awake, so both register through here. The flag keeps the source from being
// listed twice, which would mix and advance its voices twice a frame.
bool AudioSource::EnsureRegistered() {
  if (!registered_) {
    Engine::Get().GetSystem<AudioSystem>().Register(this);
    registered_ = true;
  }
  return isActiveAndEnabled();
}

void AudioSource::StartVoice(AudioVoice& v, const std::shared_ptr<AudioClip>& c) {
  if (c->samples() == 0) {  // nothing to hear: done at once
    v = AudioVoice{};
    return;
  }
  v.clip = c;
  // Backward playback starts at the end: a 2 s clip begins at 2.0, since from 0 Advance would end
  // it at once.
  v.position = pitch < 0 ? static_cast<double>(c->length()) : 0.0;
  v.active = true;
  v.paused = false;
  v.cue = Engine::Get().GetSystem<AudioSystem>().NextCue();
}

void AudioSource::Play() {
  if (!EnsureRegistered()) return;
  for (auto& s : oneShots_) s.paused = false;
  // Comparing clips means that a clip swapped in during a pause starts afresh instead of taking
  // over the old position.
  if (main_.active && main_.paused && main_.clip == clip) {
    main_.paused = false;  // resume where it was, with whatever pitch it has now
  } else if (clip) {
    StartVoice(main_, clip);
  } else {
    main_ = AudioVoice{};
  }
  RefreshState();
}

void AudioSource::PlayOneShot(const std::shared_ptr<AudioClip>& oneShotClip, float volumeScale) {
  if (!oneShotClip || !EnsureRegistered()) return;
  AudioVoice& v = oneShots_.emplace_back();
  StartVoice(v, oneShotClip);
  v.volumeScale = std::max(volumeScale, 0.0f);
  // An empty clip leaves the voice inactive; it is still the last element, so pop_back removes
  // exactly that one.
  if (!v.active) oneShots_.pop_back();
  RefreshState();
}

void AudioSource::Stop() {
  main_ = AudioVoice{};
  oneShots_.clear();
  RefreshState();
}

void AudioSource::Pause() {
  if (main_.active) main_.paused = true;
  for (auto& s : oneShots_) s.paused = true;
  RefreshState();
}

void AudioSource::UnPause() {
  main_.paused = false;
  for (auto& s : oneShots_) s.paused = false;
  RefreshState();
}

void AudioSource::SetTime(float seconds) {
  if (!main_.active || !main_.clip) return;
  main_.position = std::clamp(static_cast<double>(seconds), 0.0, static_cast<double>(main_.clip->length()));
  // Advance moves the position without a new cue, so the cue is what marks this change as a jump.
  main_.cue = Engine::Get().GetSystem<AudioSystem>().NextCue();
}

// With minDistance 1 and maxDistance 5, distance 3 gives 1 - 2/4 = 0.5 in linear mode and 1/3 in
// logarithmic. The floor on lo avoids dividing by zero, and a maxDistance below minDistance is
// raised to it.
float AudioSource::Rolloff(float distance) const {
  float lo = std::max(minDistance, 1e-4f);
  float hi = std::max(maxDistance, lo);
  if (distance <= lo) return 1.0f;
  if (rolloffMode == AudioRolloffMode::Linear)
    return hi > lo ? std::clamp(1.0f - (distance - lo) / (hi - lo), 0.0f, 1.0f) : 0.0f;
  return lo / std::min(distance, hi);
}

float AudioSource::GainAt(float distance, float volumeScale) const {
  if (mute) return 0.0f;
  float blend = std::clamp(spatialBlend, 0.0f, 1.0f);
  // Blends between no attenuation and the full roll-off: a roll-off of 0.25 at blend 0.5 gives 1 -
  // 0.75 * 0.5 = 0.625.
  float spatial = 1.0f + (Rolloff(distance) - 1.0f) * blend;
  return std::clamp(volume, 0.0f, 1.0f) * std::max(volumeScale, 0.0f) * spatial;
}

void AudioSource::Advance(double seconds) {
  auto step = [&](AudioVoice& v, bool loops) {
    if (!v.active || v.paused) return;
    double len = v.clip ? static_cast<double>(v.clip->length()) : 0.0;
    if (len <= 0) {
      v = AudioVoice{};
      return;
    }
    v.position += seconds * static_cast<double>(pitch);
    // At pitch 0 neither end is reached, so the voice stays active in place.
    bool ended = pitch > 0 ? v.position >= len : (pitch < 0 && v.position <= 0);
    if (!ended) return;
    if (loops) {
      // Keeps the overshoot so that loops stay in time: in a 2 s clip 2.3 becomes 0.3, and
      // backward -0.3 becomes 1.7.
      v.position = std::fmod(v.position, len);
      if (v.position < 0) v.position += len;
    } else {
      v = AudioVoice{};
    }
  };
  step(main_, loop);
  for (auto& s : oneShots_) step(s, false);
  oneShots_.erase(std::remove_if(oneShots_.begin(), oneShots_.end(), [](const AudioVoice& v) { return !v.active; }),
                  oneShots_.end());
  RefreshState();
}

// Both flags can be true at once, as when a one-shot starts over a paused main clip. One-shots
// need no active test because finished or empty ones have left the list by now.
void AudioSource::RefreshState() {
  playing_ = main_.active && !main_.paused;
  paused_ = main_.active && main_.paused;
  for (const auto& s : oneShots_) {
    playing_ = playing_ || !s.paused;
    paused_ = paused_ || s.paused;
  }
}

}  // namespace gw
