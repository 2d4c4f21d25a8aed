#pragma once
// Sits on the entity that carries an enemy's animator and forwards the clips' events "AAttack"
// (the strike lands) and "ADamage" (the hit reaction is over) to the enemy on an ancestor.
#include "platform/core/Component.h"
#include "platform/core/Object.h"

namespace gw {

class AIBase;

class AIAnimationRelay : public Component {
  GW_COMPONENT(AIAnimationRelay, Component)

  Ref<AIBase> aiController;  // first AIBase on this entity or its ancestors, before the first frame

  void AAttack();
  void ADamage();

  void Start() override;

  static void Reflect(TypeBuilder<AIAnimationRelay>& t);
};

}  // namespace gw
