/*
 * Sends its damage as a GetDamage message to an entity tagged Enemy or Bochka when one of its
 * colliders enters. Entities with other tags, the player's among them, pass through unaffected.
 */
#include "combat/DamageTrigger.h"

#include "combat/CombatMessages.h"
#include "platform/core/Entity.h"
#include "platform/physics/Collider.h"

namespace gw {

GW_REGISTER(DamageTrigger)

void DamageTrigger::Reflect(TypeBuilder<DamageTrigger>& t) { t.Fields<&DamageTrigger::damage>(); }

void DamageTrigger::OnTriggerEnter(Collider& other) {
  Entity& e = other.entity();
  if (e.CompareTag("Enemy")) e.SendMessage(combat::GetDamage(), damage, SendMessageOptions::DontRequireReceiver);
  if (e.CompareTag("Bochka")) e.SendMessage(combat::GetDamage(), damage, SendMessageOptions::DontRequireReceiver);
}

}  // namespace gw
