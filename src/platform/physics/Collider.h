#pragma once
// Base of every collision shape. A collider belongs to the nearest Rigidbody on its entity or
// above it; with none it is static scenery (it still follows its transform if code moves it).
// A disabled collider, or one on an inactive entity, is out of the world and of every query.
#include <cstdint>

#include "platform/core/Component.h"
#include "platform/core/Math.h"
#include "platform/geometry/Bounds.h"

namespace gw {

class Rigidbody;
class PhysicsWorld;
namespace physics_detail {
struct ColliderSlot;
}

class Collider : public Component {
  GW_COMPONENT(Collider, Component)

  // A trigger reports enter/exit to both sides but never pushes anything, and queries never
  // hit it.
  bool isTrigger = false;
  // Distance at which contacts begin to be generated (metres; reported, not tuned per shape).
  float contactOffset = 0.01f;
  // Surface: friction 0..1 and bounciness 0..1; two surfaces combine by geometric mean.
  float friction = 0.6f;
  float bounciness = 0.0f;

  // World-space box around the collider; zero size at the entity's position while disabled.
  Bounds bounds() const;
  // The point of bounds() nearest to `position` (the position itself when inside).
  Vec3 ClosestPointOnBounds(Vec3 position) const;
  // The body this collider moves with, or null for static colliders.
  Rigidbody* attachedRigidbody() const;

  ~Collider() override;
  void OnEnable() override;
  void OnDisable() override;
  void OnDestroy() override;

  static void Reflect(TypeBuilder<Collider>& t);

  // ---- used by the physics world ----
  // Box around the shape in the entity's own space, before its transform (scale not applied).
  virtual Bounds LocalShapeBounds() const = 0;
  // Tell the world that the shape's own fields (centre, size, ...) changed. Changes are also
  // picked up at the next physics step on their own; call this to see them in queries at once.
  void ShapeChanged();
  physics_detail::ColliderSlot* slot() const { return slot_; }

 protected:
  Collider() = default;

 private:
  friend class PhysicsWorld;
  physics_detail::ColliderSlot* slot_ = nullptr;  // owned by the world while registered
};

}  // namespace gw
