/*
 * Reacts to each touch of a falling crate: the car's first touch heals it and takes the crate, and
 * a touch by the car also counts as a landing.
 */
#include "combat/HealthDrop.h"

#include <algorithm>

#include "combat/PickupEffect.h"
#include "combat/PlayerHealth.h"
#include "platform/core/Engine.h"
#include "platform/core/Entity.h"
#include "platform/physics/Collider.h"

namespace gw {

GW_REGISTER(HealthDrop)

void HealthDrop::Reflect(TypeBuilder<HealthDrop>& t) {
  t.Fields<&HealthDrop::healt, &HealthDrop::parashut, &HealthDrop::particle1, &HealthDrop::particle2,
      &HealthDrop::take>();
}

void HealthDrop::OnTriggerEnter(Collider& other) {
  Entity& e = other.entity();
  if (e.CompareTag("Player") && !take) {
    if (PlayerHealth* car = PlayerHealth::instance()) {
      // A healt of 25.9 gives 25 points; from 90 with a maximum of 100 the result stops at 100.
      car->currentHealth = std::min(car->health, car->currentHealth + static_cast<float>(static_cast<int>(healt)));
      car->SetHealth();
    }
    take = true;
    combat::TakeCrate(entity(), particle2.get());
  }
  if (!e.CompareTag("Enemy")) combat::LandCrate(entity(), particle1.get(), parashut.get());
}

}  // namespace gw
