#include "combat/Weapon.h"

#include "platform/core/Entity.h"

namespace gw {

GW_REGISTER(Weapon)

void Weapon::Reflect(TypeBuilder<Weapon>& t) {
  t.Field("attackButton", &Weapon::attackButton)
      .Field("automat", &Weapon::automat)
      .Field("bulletAim", &Weapon::bulletAim)
      .Field("bulletForce", &Weapon::bulletForce)
      .Field("bulletTemplate", &Weapon::bulletTemplate)
      .Field("bullets", &Weapon::bullets)
      .Field("damage", &Weapon::damage)
      .Field("fireSpeed", &Weapon::fireSpeed)
      .Field("fxEnable", &Weapon::fxEnable)
      .Field("metalHit", &Weapon::metalHit)
      .Field("particleHit", &Weapon::particleHit)
      .Field("particleImpact", &Weapon::particleImpact)
      .Field("shootPoint", &Weapon::shootPoint)
      .Field("fixedShootPoint", &Weapon::fixedShootPoint)
      .Field("startBullets", &Weapon::startBullets)
      .Field("startShoot", &Weapon::startShoot)
      .Field("unlimW", &Weapon::unlimW)
      .Field("weaponType", &Weapon::weaponType)
      .Field("wfx", &Weapon::wfx)
      .Field("xRange", &Weapon::xRange)
      .Field("yRange", &Weapon::yRange);
}

}  // namespace gw
