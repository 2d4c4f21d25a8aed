#include "combat/AmmoPickup.h"

#include "combat/PickupEffect.h"
#include "combat/Weapon.h"
#include "platform/core/Engine.h"
#include "platform/core/Entity.h"
#include "platform/physics/Collider.h"

namespace gw {

GW_REGISTER(AmmoPickup)

void AmmoPickup::Reflect(TypeBuilder<AmmoPickup>& t) {
  t.Fields<&AmmoPickup::addBullets, &AmmoPickup::a>().Methods<&AmmoPickup::TakeAmmo>();
}

void AmmoPickup::OnTriggerEnter(Collider& other) {
  if (other.entity().CompareTag("Player") && a) TakeAmmo();
}

void AmmoPickup::TakeAmmo() {
  a = false;  // a second collider of the car in the same step gets nothing
  if (Weapon* weapon = FindObjectOfType<Weapon>()) weapon->AddAmmo(addBullets);
  combat::ReleasePickup(entity());
}

}  // namespace gw
