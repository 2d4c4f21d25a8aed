/*
 * Gives the car its health once, on the first touch while the flag a is still set, then hands the
 * entity to ReleasePickup.
 */
#include "combat/HealthPickup.h"

#include <algorithm>

#include "combat/PickupEffect.h"
#include "combat/PlayerHealth.h"
#include "platform/core/Engine.h"
#include "platform/core/Entity.h"
#include "platform/physics/Collider.h"

namespace gw {

GW_REGISTER(HealthPickup)

void HealthPickup::Reflect(TypeBuilder<HealthPickup>& t) {
  t.Fields<&HealthPickup::addHealth, &HealthPickup::a>().Methods<&HealthPickup::TakeHealth>();
}

void HealthPickup::OnTriggerEnter(Collider& other) {
  if (other.entity().CompareTag("Player") && a) TakeHealth();
}

void HealthPickup::TakeHealth() {
  // Cleared before anything else, so a second contact cannot heal again while the removal is
  // pending.
  a = false;
  if (PlayerHealth* car = PlayerHealth::instance()) {
    car->currentHealth = std::min(car->health, car->currentHealth + static_cast<float>(addHealth));
    car->SetHealth();
  }
  combat::ReleasePickup(entity());
}

}  // namespace gw
