/*
 * Registers the enemy base for reflection and gives its operations empty bodies, so a kind may
 * override selectively.
 */
#include "enemies/AIBase.h"

#include "platform/core/Entity.h"

namespace gw {

GW_REGISTER(AIBase)

void AIBase::Reflect(TypeBuilder<AIBase>& t) {
  t.Fields<&AIBase::onDie, &AIBase::onHit>()
      .Methods<&AIBase::SetTarget, &AIBase::AAttack, &AIBase::ADamage>();
}

void AIBase::SetTarget(Entity*) {}
void AIBase::AAttack() {}
void AIBase::ADamage() {}

}  // namespace gw
