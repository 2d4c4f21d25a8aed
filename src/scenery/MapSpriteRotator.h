#pragma once
// Turns a map sprite to a given heading, level; for scene events.
#include "platform/core/Component.h"

namespace gw {

class MapSpriteRotator : public Component {
  GW_COMPONENT(MapSpriteRotator, Component)

  void FixMapSprite(float a);  // yaw in degrees, pitch and roll 0

  static void Reflect(TypeBuilder<MapSpriteRotator>& t);
};

}  // namespace gw
