#pragma once
// The melee enemy's sounds: a movement sound started before the first frame, and single clips
// for a hit, an attack and the death, played once over whatever the source plays.
#include <memory>

#include "platform/audio/AudioClip.h"
#include "platform/core/Component.h"
#include "platform/core/Object.h"

namespace gw {

class AudioSource;

class MeleeAISounds : public Component {
  GW_COMPONENT(MeleeAISounds, Component)

  std::shared_ptr<AudioClip> moveSound;    // started before the first frame
  std::shared_ptr<AudioClip> damageSound;  // a hit
  std::shared_ptr<AudioClip> dieSound;     // the death
  std::shared_ptr<AudioClip> attackSound;  // each attack
  Ref<AudioSource> a;                      // the source on this entity

  void MoveSound();
  void DamageSound();
  void DieSound();
  void AttackSound();

  void Start() override;

  static void Reflect(TypeBuilder<MeleeAISounds>& t);

 private:
  void PlayOnce(const std::shared_ptr<AudioClip>& clip);
};

}  // namespace gw
