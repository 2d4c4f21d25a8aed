#include "enemies/GunnerAISounds.h"

#include "platform/audio/AudioSource.h"
#include "platform/core/Engine.h"
#include "platform/core/Random.h"

namespace gw {

GW_REGISTER(GunnerAISounds)

Static<bool> GunnerAISounds::startDetectSound{false};

namespace {
constexpr float kBlend = 0.25f;       // mostly 2D, so far gunners are still heard
constexpr float kFallOffEnd = 50.0f;  // metres to silence, linear

const std::shared_ptr<AudioClip>& Draw(const std::vector<std::shared_ptr<AudioClip>>& clips) {
  static const std::shared_ptr<AudioClip> none;
  if (clips.empty()) return none;
  return clips[static_cast<std::size_t>(Random::Range(0, static_cast<int>(clips.size())))];
}

void SetFallOff(AudioSource& s) {
  s.rolloffMode = AudioRolloffMode::Linear;
  s.spatialBlend = kBlend;
  s.maxDistance = kFallOffEnd;
}
}  // namespace

void GunnerAISounds::Reflect(TypeBuilder<GunnerAISounds>& t) {
  t.Fields<&GunnerAISounds::damageSound, &GunnerAISounds::detectSound, &GunnerAISounds::dieSound,
      &GunnerAISounds::attackSound, &GunnerAISounds::a, &GunnerAISounds::startDamageSound>()
      .Methods<&GunnerAISounds::MoveSound, &GunnerAISounds::DamageSound, &GunnerAISounds::DieSound,
          &GunnerAISounds::AttackSound, &GunnerAISounds::DetectSound,
          &GunnerAISounds::StartDamageSound, &GunnerAISounds::StartDetectSound>();
}

void GunnerAISounds::OnEnable() { a = GetComponent<AudioSource>(); }

// Deactivation ends this component's routines before their last step, which is the one that
// lifts the blocks. Lift them here instead: otherwise a gunner despawned during its alert wait
// would leave the shared block set and silence every later alert of the level. (A scene load
// destroys the gunners, which disables them too, so the shared block never outlives its level.)
void GunnerAISounds::OnDisable() {
  startDamageSound = false;
  if (detectOwner_) startDetectSound = false;
  detectOwner_ = false;
}

void GunnerAISounds::MoveSound() {}

void GunnerAISounds::DamageSound() {
  if (!startDamageSound) StartRoutine("StartDamageSound");
}

void GunnerAISounds::DetectSound() {
  if (!startDetectSound) StartRoutine("StartDetectSound");
}

void GunnerAISounds::AttackSound() {
  if (AudioSource* source = a.get()) source->PlayOneShot(attackSound);
}

void GunnerAISounds::DieSound() {
  AudioSource* source = a.get();
  if (!source) return;
  source->Stop();
  const auto& clip = Draw(dieSound);
  SetFallOff(*source);
  source->PlayOneShot(clip);
}

Routine GunnerAISounds::StartDamageSound() {
  startDamageSound = true;
  if (AudioSource* source = a.get()) source->PlayOneShot(Draw(damageSound));
  co_await WaitSeconds{1.0f};
  startDamageSound = false;
}

Routine GunnerAISounds::StartDetectSound() {
  startDetectSound = true;
  detectOwner_ = true;
  const auto& clip = Draw(detectSound);
  // The alert stays where the gunner was alerted, even if it walks on or dies; its entity goes
  // once the clip is over, or one would pile up per alert.
  Entity* sound = scene().CreateEntity("DetectSound");
  sound->transform().SetPosition(transform().position());
  auto* source = sound->AddComponent<AudioSource>();
  source->playOnAwake = false;
  SetFallOff(*source);
  source->PlayOneShot(clip);
  scene().Destroy(sound, clip ? clip->length() : 0.0f);
  co_await WaitSeconds{10.0f};
  startDetectSound = false;
  detectOwner_ = false;
}

}  // namespace gw
