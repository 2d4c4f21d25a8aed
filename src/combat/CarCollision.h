#pragma once
// Turns the player car's contacts into damage and hit sounds: enemies hear when the car starts
// and stops touching them (they take ramming damage from GetCollisionDamage meanwhile), barrels
// take a knock, "Mission" entities hurt the car, and every impact is heard as loud as it was hard.
#include <memory>

#include "platform/audio/AudioClip.h"
#include "platform/core/Component.h"
#include "platform/core/Object.h"

namespace gw {

class Rigidbody;
class AudioSource;

class CarCollision : public Component {
  GW_COMPONENT(CarCollision, Component)

  float collisionDamage = 1;             // ramming damage per m/s of forward speed (scene 0..3)
  Ref<Rigidbody> playerRigid;            // the car's rigid body, same entity
  Ref<Transform> playerRigidTransform;   // its transform
  Ref<AudioSource> aSource;              // made before the first frame on a child entity
  bool startPlaySound = false;           // a hit sound started less than 0.35 s ago
  std::shared_ptr<AudioClip> carHitSound;
  float damageVolume = 0;                // impact speed that gives the loudest hit, from the level

  void Start() override;
  void OnCollisionEnter(const Collision& collision) override;
  void OnCollisionExit(const Collision& collision) override;
  // Ramming damage at the car's present forward (or backward) speed; 0 up to 3 m/s.
  int GetCollisionDamage();
  void HitSound(float a);  // a: impact speed, m/s
  Routine StartPlaySound();

  static void Reflect(TypeBuilder<CarCollision>& t);
};

}  // namespace gw
