/*
 * Sets the whole rotation from the given angle, so repeated calls replace each other and do not
 * add up.
 */
#include "scenery/MapSpriteRotator.h"

#include "platform/core/Entity.h"

namespace gw {

GW_REGISTER(MapSpriteRotator)

void MapSpriteRotator::Reflect(TypeBuilder<MapSpriteRotator>& t) { t.Methods<&MapSpriteRotator::FixMapSprite>(); }

void MapSpriteRotator::FixMapSprite(float a) { transform().SetRotation(math::Euler(0, a, 0)); }

}  // namespace gw
