/*
 * Reacts to whatever enters the crate's trigger: the player gets the rounds once, with take as the
 * guard, and a contact not tagged Enemy, the player's included, also goes on to the landing step.
 */
#include "combat/AmmoDrop.h"

#include "combat/PickupEffect.h"
#include "combat/Weapon.h"
#include "platform/core/Engine.h"
#include "platform/core/Entity.h"
#include "platform/physics/Collider.h"

namespace gw {

GW_REGISTER(AmmoDrop)

void AmmoDrop::Reflect(TypeBuilder<AmmoDrop>& t) {
  t.Fields<&AmmoDrop::ammo, &AmmoDrop::parashut, &AmmoDrop::particle1, &AmmoDrop::particle2, &AmmoDrop::take>();
}

void AmmoDrop::OnTriggerEnter(Collider& other) {
  Entity& e = other.entity();
  if (e.CompareTag("Player") && !take) {
    if (Weapon* weapon = FindObjectOfType<Weapon>()) weapon->AddAmmo(ammo);
    // Set even when no Weapon is found, so the crate is used up either way.
    take = true;
    combat::TakeCrate(entity(), particle2.get());
  }
  if (!e.CompareTag("Enemy")) combat::LandCrate(entity(), particle1.get(), parashut.get());
}

}  // namespace gw
