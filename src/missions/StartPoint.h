#pragma once
// Marks the place where the mission manager puts the player's car back.
#include "platform/core/Component.h"

namespace gw {

class StartPoint : public Component {
  GW_COMPONENT(StartPoint, Component)

  // The live start point's transform, or null when the scene has none.
  static Transform* GetStartPoint();
};

}  // namespace gw
