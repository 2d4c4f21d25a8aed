/*
 * Routes the melee enemy's sounds through the one AudioSource that Start finds on the entity:
 * Start sets the movement clip on it and plays it, while the other methods hand their clip to
 * PlayOnce.
 */
#include "enemies/MeleeAISounds.h"

#include "platform/audio/AudioSource.h"
#include "platform/core/Entity.h"

namespace gw {

GW_REGISTER(MeleeAISounds)

void MeleeAISounds::Reflect(TypeBuilder<MeleeAISounds>& t) {
  t.Fields<&MeleeAISounds::moveSound, &MeleeAISounds::damageSound, &MeleeAISounds::dieSound,
      &MeleeAISounds::attackSound, &MeleeAISounds::a>()
      .Methods<&MeleeAISounds::MoveSound, &MeleeAISounds::DamageSound, &MeleeAISounds::DieSound,
          &MeleeAISounds::AttackSound>();
}

void MeleeAISounds::Start() {
  a = GetComponent<AudioSource>();
  if (AudioSource* source = a.get()) {
    source->clip = moveSound;
    source->Play();
  }
}

void MeleeAISounds::PlayOnce(const std::shared_ptr<AudioClip>& clip) {
  // Without a source on the entity the call does nothing, so callers need no check.
  if (AudioSource* source = a.get()) source->PlayOneShot(clip);
}

void MeleeAISounds::MoveSound() { PlayOnce(moveSound); }
void MeleeAISounds::DamageSound() { PlayOnce(damageSound); }
void MeleeAISounds::DieSound() { PlayOnce(dieSound); }
void MeleeAISounds::AttackSound() { PlayOnce(attackSound); }

}  // namespace gw
