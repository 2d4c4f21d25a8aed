/*
 * Sorts the car's contacts by the tag of the entity it hits, sending messages to enemies and
 * barrels and hurting the player on "Mission" entities, then plays a hit sound whatever the tag.
 * Start must have run first, as it finds the rigid body that GetCollisionDamage measures and
 * builds the audio source that HitSound plays.
 */
#include "combat/CarCollision.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "combat/CombatMessages.h"
#include "combat/PlayerHealth.h"
#include "missions/MissionManager.h"
#include "platform/audio/AudioSource.h"
#include "platform/core/Engine.h"
#include "platform/core/Entity.h"
#include "platform/core/Log.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Collision.h"
#include "platform/physics/Rigidbody.h"

namespace gw {

GW_REGISTER(CarCollision)

void CarCollision::Reflect(TypeBuilder<CarCollision>& t) {
  t.Fields<&CarCollision::collisionDamage, &CarCollision::playerRigid,
      &CarCollision::playerRigidTransform, &CarCollision::aSource, &CarCollision::startPlaySound,
      &CarCollision::carHitSound, &CarCollision::damageVolume>()
      .Methods<&CarCollision::HitSound, &CarCollision::StartPlaySound>();
}

void CarCollision::Start() {
  MissionManager* mission = MissionManager::instance.get();
  if (!mission) {
    Log::Error("CarCollision: no MissionManager registered", &entity());
    // Leaving here skips the set-up of body and sound; GetCollisionDamage and HitSound test their
    // handles for empty and then do nothing.
    return;
  }
  damageVolume = mission->collisionDamadeVolume;
  playerRigid = GetComponent<Rigidbody>();
  playerRigidTransform = playerRigid ? &playerRigid->transform() : nullptr;
  // A child of the body's transform at zero offset, so the sound travels with the car.
  Entity* holder = scene().CreateEntity("CarHitSound", playerRigidTransform.get());
  holder->transform().SetLocalPosition(Vec3(0));
  AudioSource* source = holder->AddComponent<AudioSource>();
  source->playOnAwake = false;
  source->clip = carHitSound;
  aSource = source;
}

void CarCollision::OnCollisionEnter(const Collision& collision) {
  Entity& other = *collision.entity;
  if (other.CompareTag("Enemy")) {
    other.SendMessage(combat::GetCollisinDamage(), true, SendMessageOptions::DontRequireReceiver);
    for (const ContactPoint& contact : collision.contacts) {
      char line[32];
      std::snprintf(line, sizeof line, "%g", static_cast<double>(contact.otherCollider->contactOffset));
      Log::Info(line, &entity());
    }
  }
  if (other.CompareTag("Bochka")) other.SendMessage(combat::GetDamage(), 50, SendMessageOptions::DontRequireReceiver);
  if (other.CompareTag("Mission")) {
    if (PlayerHealth* health = PlayerHealth::instance()) health->ApplyDamage(432);
  }
  HitSound(glm::length(collision.relativeVelocity));
}

void CarCollision::OnCollisionExit(const Collision& collision) {
  if (collision.entity->CompareTag("Enemy"))
    collision.entity->SendMessage(combat::GetCollisinDamage(), false, SendMessageOptions::DontRequireReceiver);
}

int CarCollision::GetCollisionDamage() {
  Rigidbody* body = playerRigid.get();
  Transform* frame = playerRigidTransform.get();
  if (!body || !frame) return 0;
  // Backing into an enemy counts as much as driving into it; sliding sideways does not.
  float s = std::fabs(frame->InverseTransformDirection(body->velocity()).z);
  // The cast drops the fraction: 4.5 m/s with collisionDamage 1 gives 4, while exactly 3 m/s still
  // gives 0.
  if (s > 3) return static_cast<int>(s * collisionDamage);
  return 0;
}

// damageVolume is a floor on the impact speed and 20 the ceiling: with a floor of 5, a knock at 2
// m/s plays at volume 0.25, one at 12 m/s at 0.6, and 20 m/s or more at 1.
void CarCollision::HitSound(float a) {
  if (startPlaySound) return;
  AudioSource* source = aSource.get();
  if (!source) return;
  // Even a soft knock is heard at damageVolume / 20 of the loudest crash.
  source->volume = std::min(std::max(std::fabs(a), damageVolume), 20.0f) / 20.0f;
  StartRoutine("StartPlaySound");
}

// While the flag is up HitSound returns early, so further contacts within 0.35 seconds neither
// restart the clip nor change its volume.
Routine CarCollision::StartPlaySound() {
  startPlaySound = true;
  if (AudioSource* source = aSource.get()) source->Play();
  co_await WaitSeconds{0.35f};
  startPlaySound = false;
}

}  // namespace gw
