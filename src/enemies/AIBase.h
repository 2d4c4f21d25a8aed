#pragma once
// The base of every enemy kind: the two events the scene fills (`onDie`, `onHit`) and the three
// operations other code calls on an enemy without knowing its kind. The bodies do nothing; the
// melee and gunner enemies override them.
#include "platform/core/Component.h"
#include "platform/core/Event.h"

namespace gw {

class AIBase : public Component {
  GW_COMPONENT(AIBase, Component)

  Event onDie;  // raised once per life, when the death routine starts
  Event onHit;  // raised by each hit that leaves the enemy alive

  virtual void SetTarget(Entity* a);  // make `a` the attack target
  virtual void AAttack();             // animation event: the strike (or shot) lands now
  virtual void ADamage();             // animation event: the hit reaction is over

  // The registered pointers call virtually, so a message reaches the enemy kind's override.
  static void Reflect(TypeBuilder<AIBase>& t);

 protected:
  AIBase() = default;  // abstract: only the enemy kinds are put on entities
};

}  // namespace gw
