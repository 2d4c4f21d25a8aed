/*
 * Searches the scene anew on each call, so no pointer is kept here between scenes.
 */
#include "missions/StartPoint.h"

#include "platform/core/Engine.h"
#include "platform/core/Entity.h"

namespace gw {

GW_REGISTER(StartPoint)

Transform* StartPoint::GetStartPoint() {
  StartPoint* p = FindObjectOfType<StartPoint>();
  return p ? &p->transform() : nullptr;
}

}  // namespace gw
