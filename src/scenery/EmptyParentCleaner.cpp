/*
 * Polls the child count each frame and requests destruction, skipping an entity already marked for
 * it.
 */
#include "scenery/EmptyParentCleaner.h"

#include "platform/core/Engine.h"

namespace gw {

GW_REGISTER(EmptyParentCleaner)

void EmptyParentCleaner::Reflect(TypeBuilder<EmptyParentCleaner>&) {}

void EmptyParentCleaner::Update() {
  if (transform().childCount() == 0 && !entity().destroyRequested()) Destroy(&entity());
}

}  // namespace gw
