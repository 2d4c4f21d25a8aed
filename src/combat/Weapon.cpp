#include "combat/Weapon.h"

#include "platform/core/Entity.h"

namespace gw {

GW_REGISTER(Weapon)

void Weapon::Reflect(TypeBuilder<Weapon>& t) {
  t.Fields<&Weapon::attackButton, &Weapon::automat, &Weapon::bulletAim, &Weapon::bulletForce,
      &Weapon::bulletTemplate, &Weapon::bullets, &Weapon::damage, &Weapon::fireSpeed,
      &Weapon::fxEnable, &Weapon::metalHit, &Weapon::particleHit, &Weapon::particleImpact,
      &Weapon::shootPoint, &Weapon::fixedShootPoint, &Weapon::startBullets, &Weapon::startShoot,
      &Weapon::unlimW, &Weapon::weaponType, &Weapon::wfx, &Weapon::xRange, &Weapon::yRange>();
}

}  // namespace gw
