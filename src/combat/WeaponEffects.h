#pragma once
// Turns a weapon's effect kind into muzzle effects and firing sound: 0 a looping flash with a
// spinning barrel (machine gun), 2 looping flames, 3 a pooled flash with a one-shot sound per
// shot (shotgun, carbine). Only the first effect component enabled in a level is heard, so a
// mirrored twin weapon stays silent.
#include <memory>

#include "platform/audio/AudioClip.h"
#include "platform/core/Component.h"
#include "platform/core/Static.h"

namespace gw {

class AudioSource;
class BarrelSpinner;

class WeaponEffects : public Component {
  GW_COMPONENT(WeaponEffects, Component)

  Ref<AudioSource> aSource;             // the source on this entity, taken when enabled
  std::shared_ptr<AudioClip> fxSound;   // the firing sound
  Ref<Entity> wFX;                      // kinds 0, 2: the effect on the gun; kind 3: the pooled template
  Ref<BarrelSpinner> wfxRotation;       // the barrel spinner (kind 0)
  Ref<Transform> wfxTransform;          // where pooled flashes appear (kind 3)
  static Static<bool> a;                // some effect component of this level took the sound
  bool ch = false;                      // this one took it

  void Awake() override;
  void OnEnable() override;
  void EnableFX(int fx);
  void DisableFX(int fx);

  static void Reflect(TypeBuilder<WeaponEffects>& t);

 private:
  struct LevelSound;  // clears `a` when a level goes
  void PlayParticles(bool play) const;
};

}  // namespace gw
