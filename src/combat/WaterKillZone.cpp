#include "combat/WaterKillZone.h"

#include "combat/PlayerHealth.h"
#include "platform/core/Engine.h"
#include "platform/core/Entity.h"
#include "platform/core/Log.h"
#include "platform/physics/BoxCollider.h"

namespace gw {

GW_REGISTER(WaterKillZone)

void WaterKillZone::Reflect(TypeBuilder<WaterKillZone>&) {}

void WaterKillZone::Start() {
  // Static water would be baked into the navigation mesh as ground; the zone works either way.
  if (entity().isStatic) Log::Error("ZROBI VODU NE STATIC", &entity());
  entity().AddComponent<BoxCollider>()->isTrigger = true;
}

void WaterKillZone::OnTriggerEnter(Collider& other) {
  if (!other.entity().CompareTag("Player")) return;
  if (PlayerHealth* health = FindObjectOfType<PlayerHealth>()) health->ApplyDamage(1000);
}

}  // namespace gw
