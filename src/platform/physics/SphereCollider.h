#pragma once
// A sphere around `center` in the entity's own space; the largest scale axis scales the radius.
#include "platform/physics/Collider.h"

namespace gw {

class SphereCollider final : public Collider {
  GW_COMPONENT(SphereCollider, Collider)

  Vec3 center{0};
  float radius = 0.5f;

  Bounds LocalShapeBounds() const override { return Bounds(center, Vec3(radius * 2.0f)); }
  static void Reflect(TypeBuilder<SphereCollider>& t);
};

}  // namespace gw
