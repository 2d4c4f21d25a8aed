#include "combat/WeaponEffects.h"

#include "combat/BarrelSpinner.h"
#include "platform/audio/AudioSource.h"
#include "platform/core/CacheAllocator.h"
#include "platform/core/Engine.h"
#include "platform/core/Entity.h"
#include "platform/render/ParticleSystem.h"
#include "pools/PoolsManager.h"

namespace gw {

GW_REGISTER(WeaponEffects)

Static<bool> WeaponEffects::a{false};

// The sound flag lasts one loaded level: after play again or a restart the reloaded car's gun
// must be heard again, so the flag goes with the level it was taken in.
struct WeaponEffects::LevelSound final : EngineSystem {
  void OnSceneUnloading() override { WeaponEffects::a = false; }
};

void WeaponEffects::Reflect(TypeBuilder<WeaponEffects>& t) {
  t.Fields<&WeaponEffects::aSource, &WeaponEffects::fxSound, &WeaponEffects::wFX, &WeaponEffects::wfxRotation,
      &WeaponEffects::wfxTransform, &WeaponEffects::ch>()
      .Methods<&WeaponEffects::EnableFX, &WeaponEffects::DisableFX>();
}

void WeaponEffects::Awake() {
  // The muzzle effect lies inactive until the first shot, and the car comes after the level
  // loaded: its particles' room is made now rather than in the middle of the fight.
  if (Entity* effect = wFX.get()) {
    CacheVector<ParticleSystem*> systems;
    effect->GetComponentsInChildren(systems, true);
    for (ParticleSystem* p : systems) p->ReserveBuffer();
  }
}

void WeaponEffects::OnEnable() {
  Engine::Get().GetSystem<LevelSound>();
  aSource = GetComponent<AudioSource>();
  if (a) {
    if (AudioSource* source = aSource.get()) source->mute = true;
    return;
  }
  ch = true;
  a = true;
}

void WeaponEffects::PlayParticles(bool play) const {
  Entity* effect = wFX.get();
  if (!effect) return;
  CacheVector<ParticleSystem*> systems;  // every start and stop of the flames: kept off the heap
  effect->GetComponentsInChildren(systems);
  for (ParticleSystem* p : systems) {
    if (!p->isActiveAndEnabled()) continue;
    if (play)
      p->Play(false);
    else
      p->Stop(false);
  }
}

void WeaponEffects::EnableFX(int fx) {
  AudioSource* source = aSource.get();
  switch (fx) {
    case 3:
      if (Transform* at = wfxTransform.get()) PoolsManager::Spawn(wFX.get(), at->position(), at->rotation());
      if (source) source->PlayOneShot(fxSound);
      break;
    case 2:
      if (source) {
        source->clip = fxSound;
        source->Play();
      }
      PlayParticles(true);
      break;
    case 0:
      if (Entity* effect = wFX.get()) effect->SetActive(true);
      if (source) {
        source->clip = fxSound;
        source->Play();
      }
      if (BarrelSpinner* spinner = wfxRotation.get()) spinner->s = true;
      break;
    default:
      break;
  }
}

void WeaponEffects::DisableFX(int fx) {
  AudioSource* source = aSource.get();
  switch (fx) {
    case 2:
      if (source) {
        source->Stop();
        source->clip = nullptr;
      }
      PlayParticles(false);
      break;
    case 0:
      if (Entity* effect = wFX.get()) effect->SetActive(false);
      if (source) {
        source->Stop();
        source->clip = nullptr;
      }
      if (BarrelSpinner* spinner = wfxRotation.get()) spinner->s = false;
      break;
    default:
      break;
  }
}

}  // namespace gw
