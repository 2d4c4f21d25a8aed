#pragma once
// A box, centred at `center` in the entity's own space.
#include "platform/physics/Collider.h"

namespace gw {

class BoxCollider final : public Collider {
  GW_COMPONENT(BoxCollider, Collider)

  Vec3 center{0};
  Vec3 size{1};  // full edge lengths, metres, before the entity's scale

  // A box left at its defaults (unit size, no offset) on an entity that shows a mesh takes
  // the mesh's box when it wakes: that is the extent a box added by code gets.
  void Awake() override;

  Bounds LocalShapeBounds() const override { return Bounds(center, size); }
  static void Reflect(TypeBuilder<BoxCollider>& t);
};

}  // namespace gw
