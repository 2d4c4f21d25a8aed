/*
 * Exposes the capsule's fields to reflection and computes its unscaled box.
 */
#include "platform/physics/CapsuleCollider.h"

#include <algorithm>

namespace gw {

GW_REGISTER(CapsuleCollider)

void CapsuleCollider::Reflect(TypeBuilder<CapsuleCollider>& t) {
  t.Fields<&CapsuleCollider::center, &CapsuleCollider::radius, &CapsuleCollider::height,
      &CapsuleCollider::direction>();
}

Bounds CapsuleCollider::LocalShapeBounds() const {
  int axis = std::clamp(direction, 0, 2);
  Vec3 size(radius * 2.0f);
  // Radius 0.5 with height 0.6 gives 1.0 along the axis, a sphere's box.
  size[axis] = std::max(height, radius * 2.0f);
  return Bounds(center, size);
}

}  // namespace gw
