#pragma once
// A capsule: a segment along one local axis with half-spheres at both ends.
#include "platform/physics/Collider.h"

namespace gw {

class CapsuleCollider final : public Collider {
  GW_COMPONENT(CapsuleCollider, Collider)

  Vec3 center{0};
  float radius = 0.5f;
  float height = 2.0f;  // end to end, caps included; never less than 2 × radius in effect
  int direction = 1;    // axis of the segment: 0 = x, 1 = y, 2 = z

  Bounds LocalShapeBounds() const override;
  static void Reflect(TypeBuilder<CapsuleCollider>& t);
};

}  // namespace gw
