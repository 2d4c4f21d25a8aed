#pragma once
// Turns the player car's contacts into damage and hit sounds. This file holds its data; the
// contact behaviour is added with the collision-damage work.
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

  static void Reflect(TypeBuilder<CarCollision>& t);
};

}  // namespace gw
