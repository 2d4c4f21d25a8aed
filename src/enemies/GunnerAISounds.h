#pragma once
// The gunner's sounds, drawn at random from lists: hit sounds at most one a second per gunner,
// alert sounds at most one every 10 s over all gunners together, and alert and death sounds
// mostly 2D with a linear fall-off to 50 m.
#include <memory>
#include <vector>

#include "platform/audio/AudioClip.h"
#include "platform/core/Component.h"
#include "platform/core/Object.h"
#include "platform/core/Static.h"

namespace gw {

class AudioSource;

class GunnerAISounds : public Component {
  GW_COMPONENT(GunnerAISounds, Component)

  std::vector<std::shared_ptr<AudioClip>> damageSound;  // hit sounds, one drawn at random
  std::vector<std::shared_ptr<AudioClip>> detectSound;  // alert sounds
  std::vector<std::shared_ptr<AudioClip>> dieSound;     // death sounds
  std::shared_ptr<AudioClip> attackSound;               // a shot
  Ref<AudioSource> a;                                   // the source on this entity, taken when enabled
  bool startDamageSound = false;                        // this gunner's hit sound blocks for 1 s
  static Static<bool> startDetectSound;                 // any gunner's alert blocks all for 10 s

  void MoveSound();
  void DamageSound();
  void DieSound();
  void AttackSound();
  void DetectSound();
  Routine StartDamageSound();
  Routine StartDetectSound();

  void OnEnable() override;
  void OnDisable() override;

  static void Reflect(TypeBuilder<GunnerAISounds>& t);

 private:
  bool detectOwner_ = false;  // this gunner's alert routine holds the shared block
};

}  // namespace gw
