#include "platform/geometry/MeshSource.h"

#include "platform/core/Entity.h"

namespace gw {

const MeshSource* MeshSource::Find(const Entity& e) {
  // Asked only when a box or a mesh collider wakes, so a cast per component costs nothing.
  for (const auto& c : e.components())
    if (const auto* s = dynamic_cast<const MeshSource*>(c.get())) return s;
  return nullptr;
}

}  // namespace gw
