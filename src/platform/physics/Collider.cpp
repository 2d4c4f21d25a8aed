/*
 * Ties a collision shape's life cycle to the physics world and works out its world-space box.
 * Enabling adds the collider to the world; disabling, destruction and the destructor take it out
 * again. A set slot_ marks it as registered, and both attachedRigidbody() and bounds() answer
 * differently depending on it.
 */
#include "platform/physics/Collider.h"

#include <algorithm>
#include <cmath>

#include "platform/core/Entity.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/CapsuleCollider.h"
#include "platform/physics/MeshCollider.h"
#include "platform/physics/PhysicsInternal.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/Rigidbody.h"
#include "platform/physics/SphereCollider.h"

namespace gw {

GW_REGISTER(Collider)

void Collider::Reflect(TypeBuilder<Collider>& t) {
  t.Fields<&Collider::isTrigger, &Collider::contactOffset, &Collider::friction,
      &Collider::bounciness>();
}

Collider::~Collider() {
  // Torn down without a disable step (engine shutdown): leave the world quietly.
  if (slot_)
    if (PhysicsWorld* w = PhysicsWorld::Find()) w->ForgetCollider(*this);
}

void Collider::OnEnable() { PhysicsWorld::Get().AddCollider(*this); }

void Collider::OnDisable() {
  if (PhysicsWorld* w = PhysicsWorld::Find()) w->RemoveCollider(*this);
}

// Acts only while slot_ is still set, so a collider that is not registered skips the world
// altogether.
void Collider::OnDestroy() {
  if (slot_)
    if (PhysicsWorld* w = PhysicsWorld::Find()) w->RemoveCollider(*this);
}

void Collider::ShapeChanged() {
  if (slot_)
    if (PhysicsWorld* w = PhysicsWorld::Find()) w->ColliderShapeChanged(*this);
}

Rigidbody* Collider::attachedRigidbody() const {
  if (slot_) return slot_->body ? slot_->body->rb : nullptr;
  // Not in the world: the body it would join.
  for (Transform* t = &transform(); t; t = t->parent())
    if (Rigidbody* rb = t->entity().GetComponent<Rigidbody>()) return rb;
  return nullptr;
}

Bounds Collider::bounds() const {
  const Transform& t = transform();
  if (!slot_) return Bounds(t.position(), Vec3(0));
  Vec3 scale = t.lossyScale();
  // Entity::Cast is given a non-const pointer; the shapes are only read below.
  Component* self = const_cast<Collider*>(this);
  if (auto* s = Entity::Cast<SphereCollider>(self)) {
    return Bounds(t.TransformPoint(s->center), Vec3(2.0f * s->radius * physics_detail::MaxAbs(scale)));
  }
  if (auto* c = Entity::Cast<CapsuleCollider>(self)) {
    int axis = std::clamp(c->direction, 0, 2);
    Vec3 local(0);
    local[axis] = 1;
    float radial = 0;
    for (int i = 0; i < 3; ++i)
      if (i != axis) radial = std::max(radial, std::abs(scale[i]));
    float r = c->radius * radial;
    // The scaled height minus one cap at each end, halved. Radius 0.5, height 2 and scale (1, 2,
    // 1) along y give r = 0.5 and half = 1.5, so the box reaches 2 each way. A capsule shorter
    // than its caps gets 0 and becomes a sphere.
    float half = std::max(0.0f, c->height * std::abs(scale[axis]) * 0.5f - r);
    Vec3 mid = t.TransformPoint(c->center);
    Vec3 seg = t.rotation() * local * half;
    Bounds b(mid, Vec3(0));
    b.SetMinMax(glm::min(mid - seg, mid + seg) - Vec3(r), glm::max(mid - seg, mid + seg) + Vec3(r));
    return b;
  }
  Bounds local = LocalShapeBounds();
  const Mat4& m = t.localToWorldMatrix();
  // Starts inside out so that the first corner replaces both limits.
  Vec3 lo(std::numeric_limits<float>::max()), hi(-std::numeric_limits<float>::max());
  for (int i = 0; i < 8; ++i) {
    // Each bit of i picks a side on one axis: i = 5 is +x, -y, +z. All eight corners are needed
    // because rotation can make any of them the outermost.
    Vec3 corner = local.center + local.extents * Vec3(i & 1 ? 1 : -1, i & 2 ? 1 : -1, i & 4 ? 1 : -1);
    Vec3 w = Vec3(m * Vec4(corner, 1.0f));
    lo = glm::min(lo, w);
    hi = glm::max(hi, w);
  }
  Bounds out;
  out.SetMinMax(lo, hi);
  return out;
}

Vec3 Collider::ClosestPointOnBounds(Vec3 position) const {
  Bounds b = bounds();
  return glm::clamp(position, b.min(), b.max());
}

}  // namespace gw
