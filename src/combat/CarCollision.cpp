#include "combat/CarCollision.h"

#include "platform/audio/AudioSource.h"
#include "platform/core/Entity.h"
#include "platform/physics/Rigidbody.h"

namespace gw {

GW_REGISTER(CarCollision)

void CarCollision::Reflect(TypeBuilder<CarCollision>& t) {
  t.Field("collisionDamage", &CarCollision::collisionDamage)
      .Field("playerRigid", &CarCollision::playerRigid)
      .Field("playerRigidTransform", &CarCollision::playerRigidTransform)
      .Field("aSource", &CarCollision::aSource)
      .Field("startPlaySound", &CarCollision::startPlaySound)
      .Field("carHitSound", &CarCollision::carHitSound)
      .Field("damageVolume", &CarCollision::damageVolume);
}

}  // namespace gw
