/*
 * Copies the car's position and heading to its own entity each frame. The car is found through
 * PlayerHealth, in Start if it exists by then and otherwise by Update, which caches its transform.
 */
#include "scenery/PlayerYawFollower.h"

#include "combat/PlayerHealth.h"
#include "platform/core/Entity.h"

namespace gw {

GW_REGISTER(PlayerYawFollower)

void PlayerYawFollower::Reflect(TypeBuilder<PlayerYawFollower>& t) {
  t.Fields<&PlayerYawFollower::pTranfsorm, &PlayerYawFollower::myTranfsorm>();
}

void PlayerYawFollower::Start() {
  myTranfsorm = &transform();
  if (PlayerHealth* car = PlayerHealth::instance()) pTranfsorm = &car->transform();
}

void PlayerYawFollower::Update() {
  Transform* self = myTranfsorm.get();
  Transform* car = pTranfsorm.get();
  if (!self) return;
  if (!car) {  // the car is not out yet (start screen): look again until it is
    if (PlayerHealth* found = PlayerHealth::instance()) pTranfsorm = car = &found->transform();
    if (!car) return;
  }
  // Only yaw is kept: car angles of (10, 35, 5) give (0, 35, 0).
  self->SetPositionAndRotation(car->position(), math::Euler(0, car->eulerAngles().y, 0));
}

}  // namespace gw
