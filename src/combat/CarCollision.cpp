#include "combat/CarCollision.h"

#include "platform/audio/AudioSource.h"
#include "platform/core/Entity.h"
#include "platform/physics/Rigidbody.h"

namespace gw {

GW_REGISTER(CarCollision)

void CarCollision::Reflect(TypeBuilder<CarCollision>& t) {
  t.Fields<&CarCollision::collisionDamage, &CarCollision::playerRigid,
      &CarCollision::playerRigidTransform, &CarCollision::aSource, &CarCollision::startPlaySound,
      &CarCollision::carHitSound, &CarCollision::damageVolume>();
}

}  // namespace gw
