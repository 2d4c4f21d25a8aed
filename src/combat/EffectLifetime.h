#pragma once
// Removes a plain (not pooled) effect clone, such as an explosion, once it has played out.
#include "platform/core/Component.h"

namespace gw {

class EffectLifetime : public Component {
  GW_COMPONENT(EffectLifetime, Component)

  float lifetime = 3;  // seconds from the clone's first frame to its removal

  void Start() override;

  static void Reflect(TypeBuilder<EffectLifetime>& t);
};

}  // namespace gw
