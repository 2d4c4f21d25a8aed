#include "platform/audio/AudioSystem.h"

#include <algorithm>
#include <cmath>

#include "platform/audio/AudioListener.h"
#include "platform/audio/AudioSource.h"
#include "platform/core/Entity.h"
#include "platform/core/Log.h"

namespace gw {

namespace {

class NullDriver final : public AudioDriver {
 public:
  AudioBackend kind() const override { return AudioBackend::Null; }
  void Mix(std::vector<VoiceMix>&, double) override {}
};

}  // namespace

std::unique_ptr<AudioDriver> MakeNullDriver() { return std::make_unique<NullDriver>(); }

AudioSystem::AudioSystem() : driver_(MakeNullDriver()) {
  // Room for a busy fight's sources and voices up front, so that a new enemy's sound or one more
  // one-shot in flight does not grow these lists in play.
  sources_.reserve(kSourceRoom);
  mix_.reserve(kVoiceRoom);
  // Windowed runs want to be heard; headless runs and tests stay silent unless asked.
  if (!Engine::Get().options().headless) Use(AudioBackend::Device);
}

AudioSystem::~AudioSystem() = default;

void AudioSystem::Register(AudioSource* source) { sources_.emplace_back(source); }

void AudioSystem::Use(AudioBackend backend) {
  if (backend == driver_->kind()) return;
  std::unique_ptr<AudioDriver> next;
  if (backend != AudioBackend::Null) {
    next = MakeOpenALDriver(backend == AudioBackend::Loopback, maxRealVoices_, kSampleRate);
    if (!next)
      Log::Info(backend == AudioBackend::Device ? "Audio: no sound device, playing silently"
                                                : "Audio: no OpenAL loopback device, playing silently");
  }
  if (!next) next = MakeNullDriver();
  if (next->kind() == driver_->kind()) return;
  driver_ = std::move(next);  // voices bound to the old driver's sources are cued again
}

void AudioSystem::SetMaxRealVoices(int count) {
  maxRealVoices_ = std::max(count, 0);
  driver_->SetMaxRealVoices(maxRealVoices_);
}

ListenerPose AudioSystem::listener() {
  Scene& scene = Engine::Get().scene();
  if (!listener_ || !listener_->isActiveAndEnabled()) listener_ = scene.FindObjectOfType<AudioListener>();
  Transform* t = nullptr;
  if (listener_) {
    t = &listener_->transform();
  } else {
    // No listener placed: hear from the main camera's entity. Looked up by its tag rather than
    // through render's Camera so that audio does not pull in the renderer.
    if (!camera_ || !camera_->activeInHierarchy()) camera_ = scene.FindEntityWithTag("MainCamera");
    if (camera_) t = &camera_->transform();
  }
  if (!t) return {};
  return {t->position(), t->rotation()};
}

void AudioSystem::SetGroupGain(AudioMixGroup group, float gain) {
  groupGains_[static_cast<std::size_t>(group)] = std::isfinite(gain) ? std::clamp(gain, 0.0f, 1.0f) : 1.0f;
}

void AudioSystem::OnEndFrame() {
  const double dt = Engine::Get().time().unscaledDeltaTime;
  const ListenerPose ear = listener();
  const Quat toEar = glm::inverse(ear.rotation);
  const bool held = Engine::Get().time().held;

  // Drop sources that died; gather every active voice with its gain and direction.
  mix_.clear();
  std::size_t kept = 0;
  for (std::size_t i = 0; i < sources_.size(); ++i) {
    AudioSource* s = sources_[i].get();
    if (!s) continue;
    if (kept != i) sources_[kept] = std::move(sources_[i]);
    ++kept;
    if (!s->hasVoices()) continue;
    Vec3 rel = toEar * (s->transform().position() - ear.position);
    float distance = glm::length(rel);
    Vec3 around = distance > 1e-4f ? rel / distance : math::kForward;
    Vec3 dir = math::Normalized(math::kForward + (around - math::kForward) * std::clamp(s->spatialBlend, 0.0f, 1.0f));
    if (dir == Vec3(0)) dir = math::kForward;
    auto add = [&](AudioVoice& v) {
      mix_.push_back({&v, s->GainAt(distance, v.volumeScale) * groupGain(s->mixGroup), dir, s->pitch, false, v.paused || held, s->priority,
                      static_cast<uint32_t>(mix_.size())});
    };
    if (s->mainVoice().active) {
      add(s->mainVoice());
      mix_.back().loop = s->loop;
    }
    for (auto& v : s->oneShots()) add(v);
  }
  sources_.resize(kept);

  // The driver renders what was cued for this frame; then the clock moves on.
  driver_->Mix(mix_, dt);
  if (held) return;
  for (auto& ref : sources_)
    if (AudioSource* s = ref.get(); s && s->hasVoices()) s->Advance(dt);
}

// ---- the facade ------------------------------------------------------------------------------

namespace {
AudioSystem& Sys() { return Engine::Get().GetSystem<AudioSystem>(); }
}  // namespace

void AudioOutput::Use(AudioBackend backend) { Sys().Use(backend); }
AudioBackend AudioOutput::backend() { return Sys().backend(); }

bool AudioOutput::StartRecording(const std::string& path) {
  Sys().Use(AudioBackend::Loopback);
  if (Sys().backend() != AudioBackend::Loopback) return false;
  return Sys().driver().StartRecording(path);
}
void AudioOutput::StopRecording() { Sys().driver().StopRecording(); }

void AudioOutput::StartCapture() {
  Sys().Use(AudioBackend::Loopback);
  Sys().driver().StartCapture();
}
std::vector<float> AudioOutput::TakeCapture() { return Sys().driver().TakeCapture(); }

int AudioOutput::sampleRate() { return AudioSystem::kSampleRate; }
void AudioOutput::SetMaxRealVoices(int count) { Sys().SetMaxRealVoices(count); }
int AudioOutput::maxRealVoices() { return Sys().maxRealVoices(); }
int AudioOutput::realVoiceCount() { return Sys().driver().realVoiceCount(); }

}  // namespace gw
