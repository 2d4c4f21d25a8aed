#pragma once
// Removes its entity once it has no children left (a group whose members are all gone).
#include "platform/core/Component.h"

namespace gw {

class EmptyParentCleaner : public Component {
  GW_COMPONENT(EmptyParentCleaner, Component)

  void Update() override;

  static void Reflect(TypeBuilder<EmptyParentCleaner>& t);
};

}  // namespace gw
