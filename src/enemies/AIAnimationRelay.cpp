/*
 * Passes animation events on to the enemy's virtual handlers through a reference looked up once in
 * Start; while that reference is empty, an event is dropped.
 */
#include "enemies/AIAnimationRelay.h"

#include "enemies/AIBase.h"
#include "platform/core/Entity.h"

namespace gw {

GW_REGISTER(AIAnimationRelay)

void AIAnimationRelay::Reflect(TypeBuilder<AIAnimationRelay>& t) {
  t.Fields<&AIAnimationRelay::aiController>().Methods<&AIAnimationRelay::AAttack, &AIAnimationRelay::ADamage>();
}

void AIAnimationRelay::Start() { aiController = GetComponentInParent<AIBase>(); }

void AIAnimationRelay::AAttack() {
  if (AIBase* ai = aiController.get()) ai->AAttack();
}

void AIAnimationRelay::ADamage() {
  if (AIBase* ai = aiController.get()) ai->ADamage();
}

}  // namespace gw
