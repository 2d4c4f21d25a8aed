// Ray casts, sphere sweeps and overlap tests against the world.
#include <algorithm>
#include <cmath>

#include "platform/core/Entity.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Physics.h"
#include "platform/physics/PhysicsWorldImpl.h"

namespace gw {

using namespace physics_detail;

namespace physics_detail {

// Queries never report triggers: bullets, rays and blast spheres pass through pickups, kill
// zones and damage volumes, which only react to bodies entering them.
bool QueryMayTouch(const QueryFilter& f, const btCollisionObject* o) {
  auto* tag = static_cast<const ObjectTag*>(o->getUserPointer());
  if (!tag || tag->trigger) return false;
  if (f.ignoreBody && tag->body == f.ignoreBody) return false;
  if (tag->collider) return (f.mask >> (tag->layer & 31)) & 1u;
  return true;  // a body: its colliders are checked one by one
}

bool QueryAccepts(const QueryFilter& f, const ColliderSlot* c) {
  if (!c || c->key.trigger) return false;
  if (f.ignoreBody && c->body == f.ignoreBody) return false;
  return (f.mask >> (c->collider->entity().layer() & 31)) & 1u;
}

}  // namespace physics_detail

namespace {

// Slab test in the box's frame.
bool RayBox(const btVector3& half, const btVector3& o, const btVector3& d, btScalar& t, btVector3& n) {
  btScalar enter = -BT_LARGE_FLOAT, exit = BT_LARGE_FLOAT;
  int axis = -1;
  btScalar side = 1;
  for (int i = 0; i < 3; ++i) {
    if (std::abs(d[i]) < 1e-12f) {
      if (o[i] < -half[i] || o[i] > half[i]) return false;
      continue;
    }
    btScalar t0 = (-half[i] - o[i]) / d[i], t1 = (half[i] - o[i]) / d[i];
    btScalar s = -1;
    if (t0 > t1) {
      std::swap(t0, t1);
      s = 1;
    }
    if (t0 > enter) {
      enter = t0;
      axis = i;
      side = s;
    }
    exit = std::min(exit, t1);
  }
  if (axis < 0 || enter > exit || enter < 0 || enter > 1) return false;
  t = enter;
  n = btVector3(0, 0, 0);
  n[axis] = side;
  return true;
}

// Segment against a sphere of radius r at c: the entry fraction, if it enters.
bool RaySphere(const btVector3& c, btScalar r, const btVector3& o, const btVector3& d, btScalar& t, btVector3& n) {
  btVector3 m = o - c;
  btScalar a = d.dot(d), b = m.dot(d), k = m.dot(m) - r * r;
  if (k < 0 || a <= 0) return false;  // starts inside
  btScalar disc = b * b - a * k;
  if (disc < 0) return false;
  btScalar hit = (-b - std::sqrt(disc)) / a;
  if (hit < 0 || hit > 1) return false;
  t = hit;
  n = (m + d * hit).normalized();
  return true;
}

bool RayCapsule(btScalar r, btScalar halfHeight, int axis, const btVector3& o, const btVector3& d, btScalar& t,
                btVector3& n) {
  btVector3 a(0, 0, 0);
  a[axis] = 1;
  // Starting inside: nearest point of the segment within r.
  btScalar along = std::clamp(o.dot(a), -halfHeight, halfHeight);
  if ((o - a * along).length2() < r * r) return false;
  bool found = false;
  btScalar best = 2;
  btVector3 bestN;
  // Side of the cylinder (axis component removed).
  btVector3 op = o - a * o.dot(a), dp = d - a * d.dot(a);
  btScalar qa = dp.dot(dp), qb = op.dot(dp), qc = op.dot(op) - r * r;
  if (qa > 1e-12f) {
    btScalar disc = qb * qb - qa * qc;
    if (disc >= 0) {
      btScalar hit = (-qb - std::sqrt(disc)) / qa;
      btScalar h = o.dot(a) + d.dot(a) * hit;
      if (hit >= 0 && hit <= 1 && std::abs(h) <= halfHeight) {
        best = hit;
        bestN = (op + dp * hit).normalized();
        found = true;
      }
    }
  }
  for (btScalar end : {-halfHeight, halfHeight}) {
    btScalar hit;
    btVector3 sn;
    if (RaySphere(a * end, r, o, d, hit, sn) && hit < best) {
      best = hit;
      bestN = sn;
      found = true;
    }
  }
  if (!found) return false;
  t = best;
  n = bestN;
  return true;
}

}  // namespace

bool physics_detail::ExactRayEntry(const btCollisionShape& shape, const btTransform& pose, const btVector3& from, const btVector3& to,
                   btScalar& fraction, btVector3& normal, bool& exact) {
  exact = true;
  btTransform inv = pose.inverse();
  btVector3 o = inv * from;
  btVector3 d = inv.getBasis() * (to - from);
  btVector3 n;
  bool hit;
  switch (shape.getShapeType()) {
    case BOX_SHAPE_PROXYTYPE:
      hit = RayBox(static_cast<const btBoxShape&>(shape).getHalfExtentsWithMargin(), o, d, fraction, n);
      break;
    case SPHERE_SHAPE_PROXYTYPE:
      hit = RaySphere(btVector3(0, 0, 0), static_cast<const btSphereShape&>(shape).getRadius(), o, d, fraction, n);
      break;
    case CAPSULE_SHAPE_PROXYTYPE: {
      const auto& c = static_cast<const btCapsuleShape&>(shape);
      hit = RayCapsule(c.getRadius(), c.getHalfHeight(), c.getUpAxis(), o, d, fraction, n);
      break;
    }
    default:
      exact = false;
      return false;
  }
  if (hit) normal = pose.getBasis() * n;
  return hit;
}

btScalar physics_detail::RayCallback::addSingleResult(btCollisionWorld::LocalRayResult& r, bool normalInWorldSpace) {
  auto* tag = static_cast<const ObjectTag*>(r.m_collisionObject->getUserPointer());
  int child = ChildIndex(r.m_localShapeInfo);
  ColliderSlot* c = tag ? ResolveCollider(*tag, child) : nullptr;
  if (!QueryAccepts(filter, c)) return m_closestHitFraction;
  btScalar fraction = r.m_hitFraction;
  btVector3 n = normalInWorldSpace ? r.m_hitNormalLocal
                                   : r.m_collisionObject->getWorldTransform().getBasis() * r.m_hitNormalLocal;
  // Solve primitive shapes exactly (see ExactRayEntry).
  const btCollisionShape* shape = r.m_collisionObject->getCollisionShape();
  btTransform pose = r.m_collisionObject->getWorldTransform();
  if (shape->getShapeType() == COMPOUND_SHAPE_PROXYTYPE && child >= 0) {
    const auto* compound = static_cast<const btCompoundShape*>(shape);
    pose = pose * compound->getChildTransform(child);
    shape = compound->getChildShape(child);
  }
  bool exact = false;
  btScalar t;
  btVector3 en;
  bool entered = ExactRayEntry(*shape, pose, rayFrom, rayTo, t, en, exact);
  if (exact) {
    if (!entered) return m_closestHitFraction;  // grazed, or started inside
    fraction = t;
    n = en;
  }
  if (fraction >= m_closestHitFraction) return m_closestHitFraction;
  m_closestHitFraction = fraction;
  m_collisionObject = r.m_collisionObject;
  hit = c;
  normal = n;
  return fraction;
}

namespace {

// Radius of a sphere about the shape's own origin that holds a box, sphere or capsule; 0 for
// other shapes (nothing is ruled out for them).
btScalar BoundingRadius(const btCollisionShape& shape) {
  switch (shape.getShapeType()) {
    case BOX_SHAPE_PROXYTYPE:
      return static_cast<const btBoxShape&>(shape).getHalfExtentsWithMargin().length();
    case SPHERE_SHAPE_PROXYTYPE:
      return static_cast<const btSphereShape&>(shape).getRadius();
    case CAPSULE_SHAPE_PROXYTYPE: {
      const auto& c = static_cast<const btCapsuleShape&>(shape);
      return c.getHalfHeight() + c.getRadius();
    }
    default:
      return 0;
  }
}

// True only when the ray plainly cannot enter the shape centred at `centre` nearer than the
// nearest hit so far: it passes wide of the shape's bounding sphere, or reaches that sphere only
// beyond the hit. The margins keep it on the safe side of the exact solve's rounding, so what it
// rules out the exact solve would have turned away too; it spares the child's pose and the solve
// for the many bodies of a crowd that a ray passes by.
bool RayMissesBoundingSphere(const btCollisionShape& shape, const btVector3& centre, const RayCallback& cb) {
  btScalar radius = BoundingRadius(shape);
  if (!(radius > 0)) return false;
  radius = radius * btScalar(1.001) + btScalar(1e-3);
  const btVector3 d = cb.rayTo - cb.rayFrom;
  const btVector3 m = centre - cb.rayFrom;
  const btScalar length2 = d.length2();
  if (!(length2 > 0)) return false;
  const btScalar along = std::clamp(m.dot(d) / length2, btScalar(0), btScalar(1));
  if ((m - d * along).length2() > radius * radius) return true;
  const btScalar reach = (m.length() - radius) / std::sqrt(length2);
  return reach > cb.m_closestHitFraction;
}

// Whether a body's compound can give `cb` a hit nearer than the nearest so far. False only when
// every child is a shape we solve exactly and the ray enters none of them before that hit: the
// exact solve in addSingleResult would throw away whatever Bullet's iterative cast found there,
// so skipping the cast changes nothing. In a crowd a ray's path crosses the boxes of many bodies
// it never touches, and each of those casts costs thousands of instructions.
bool CompoundMayHitNearer(const btCompoundShape& compound, const btTransform& pose, const RayCallback& cb) {
  for (int i = 0; i < compound.getNumChildShapes(); ++i) {
    const btCollisionShape& child = *compound.getChildShape(i);
    const btTransform& local = compound.getChildTransform(i);
    if (RayMissesBoundingSphere(child, pose * local.getOrigin(), cb)) continue;
    btScalar t;
    btVector3 n;
    bool exact = false;
    const bool entered = ExactRayEntry(child, pose * local, cb.rayFrom, cb.rayTo, t, n, exact);
    if (!exact || (entered && t < cb.m_closestHitFraction)) return true;
  }
  return false;
}

// Walks the broadphase along the ray as btCollisionWorld::rayTest does (its btSingleRayCallback).
// With `bulletFinds` each hit is still found by Bullet's own cast before the exact solve places
// it, as world.rayTest would, so the results are the same; only objects the ray cannot reach
// nearer are left out. Without it, box, sphere and capsule objects are solved exactly alone.
struct ExactRayWalk final : btBroadphaseRayCallback {
  ExactRayWalk(RayCallback& c, bool finds) : cb(c), bulletFinds(finds) {
    btVector3 dir = (cb.rayTo - cb.rayFrom).normalized();
    for (int i = 0; i < 3; ++i) {
      m_rayDirectionInverse[i] = dir[i] == btScalar(0) ? btScalar(BT_LARGE_FLOAT) : btScalar(1) / dir[i];
      m_signs[i] = m_rayDirectionInverse[i] < 0;
    }
    m_lambda_max = dir.dot(cb.rayTo - cb.rayFrom);
    fromPose.setIdentity();
    fromPose.setOrigin(cb.rayFrom);
    toPose.setIdentity();
    toPose.setOrigin(cb.rayTo);
  }
  bool process(const btBroadphaseProxy* proxy) override {
    if (cb.m_closestHitFraction == btScalar(0)) return false;  // nothing can be nearer
    auto* object = static_cast<btCollisionObject*>(proxy->m_clientObject);
    if (!cb.needsCollision(object->getBroadphaseHandle())) return true;
    const btCollisionShape& shape = *object->getCollisionShape();
    const btTransform& pose = object->getWorldTransform();
    if (shape.getShapeType() == COMPOUND_SHAPE_PROXYTYPE) {
      if (CompoundMayHitNearer(static_cast<const btCompoundShape&>(shape), pose, cb)) BulletRay(*object);
      return true;
    }
    btScalar t;
    btVector3 n;
    bool exact = false;
    bool entered = ExactRayEntry(shape, pose, cb.rayFrom, cb.rayTo, t, n, exact);
    if (!exact) {
      BulletRay(*object);
    } else if (entered && t < cb.m_closestHitFraction) {
      if (bulletFinds) {
        BulletRay(*object);
      } else {
        btCollisionWorld::LocalRayResult result(object, nullptr, n, t);
        cb.addSingleResult(result, true);
      }
    }
    return true;
  }
  void BulletRay(btCollisionObject& object) {
    btCollisionWorld::rayTestSingle(fromPose, toPose, &object, object.getCollisionShape(), object.getWorldTransform(),
                                    cb);
  }
  RayCallback& cb;
  bool bulletFinds;
  btTransform fromPose, toPose;
};

}  // namespace

void physics_detail::RayTestExact(btCollisionWorld& world, RayCallback& cb) {
  ExactRayWalk walk(cb, false);
  world.getBroadphase()->rayTest(cb.rayFrom, cb.rayTo, walk);
}

void physics_detail::RayTestFound(btCollisionWorld& world, RayCallback& cb) {
  ExactRayWalk walk(cb, true);
  world.getBroadphase()->rayTest(cb.rayFrom, cb.rayTo, walk);
}

namespace {

// Long enough for any level; Bullet loses precision on rays of astronomical length.
constexpr float kMaxQueryLength = 1.0e5f;

struct SweepCallback final : btCollisionWorld::ConvexResultCallback {
  QueryFilter filter;
  const std::vector<ColliderSlot*>* skip = nullptr;  // overlapping at the start
  ColliderSlot* hit = nullptr;
  btVector3 point{0, 0, 0};
  btVector3 normal{0, 1, 0};
  bool needsCollision(btBroadphaseProxy* proxy) const override {
    return QueryMayTouch(filter, static_cast<const btCollisionObject*>(proxy->m_clientObject));
  }
  btScalar addSingleResult(btCollisionWorld::LocalConvexResult& r, bool normalInWorldSpace) override {
    auto* tag = static_cast<const ObjectTag*>(r.m_hitCollisionObject->getUserPointer());
    ColliderSlot* c = tag ? ResolveCollider(*tag, ChildIndex(r.m_localShapeInfo)) : nullptr;
    if (!QueryAccepts(filter, c) || r.m_hitFraction >= m_closestHitFraction) return m_closestHitFraction;
    if (skip && std::find(skip->begin(), skip->end(), c) != skip->end()) return m_closestHitFraction;
    m_closestHitFraction = r.m_hitFraction;
    hit = c;
    point = r.m_hitPointLocal;  // Bullet gives this one in world space
    normal = normalInWorldSpace ? r.m_hitNormalLocal
                                : r.m_hitCollisionObject->getWorldTransform().getBasis() * r.m_hitNormalLocal;
    return r.m_hitFraction;
  }
};

struct OverlapCallback final : btCollisionWorld::ContactResultCallback {
  QueryFilter filter;
  const btCollisionObject* probe = nullptr;
  std::vector<ColliderSlot*>* out = nullptr;
  bool needsCollision(btBroadphaseProxy* proxy) const override {
    return QueryMayTouch(filter, static_cast<const btCollisionObject*>(proxy->m_clientObject));
  }
  btScalar addSingleResult(btManifoldPoint& cp, const btCollisionObjectWrapper* w0, int, int index0,
                           const btCollisionObjectWrapper* w1, int, int index1) override {
    if (cp.getDistance() > 0) return 0;
    bool firstIsProbe = w0->getCollisionObject() == probe;
    const btCollisionObject* o = firstIsProbe ? w1->getCollisionObject() : w0->getCollisionObject();
    auto* tag = static_cast<const ObjectTag*>(o->getUserPointer());
    ColliderSlot* c = tag ? ResolveCollider(*tag, firstIsProbe ? index1 : index0) : nullptr;
    if (QueryAccepts(filter, c) && std::find(out->begin(), out->end(), c) == out->end()) out->push_back(c);
    return 0;
  }
};

// Colliders touching or inside a sphere, each once, into `out` (cleared first).
void Overlaps(btCollisionWorld& world, Vec3 center, float radius, uint32_t mask, std::vector<ColliderSlot*>& out) {
  out.clear();
  btSphereShape probeShape(std::max(radius, 1e-4f));
  btCollisionObject probe;
  probe.setCollisionShape(&probeShape);
  probe.setWorldTransform(btTransform(btQuaternion::getIdentity(), ToBt(center)));
  OverlapCallback cb;
  cb.filter.mask = mask;
  cb.probe = &probe;
  cb.out = &out;
  world.contactTest(&probe, cb);
}

void FillHit(RaycastHit* hit, ColliderSlot* c, Vec3 point, Vec3 normal, float distance) {
  if (!hit) return;
  hit->collider = c->collider;
  hit->point = point;
  hit->normal = glm::normalize(normal);
  hit->distance = distance;
}

}  // namespace

void PhysicsWorld::PrepareQuery() {
  if (impl_->syncedFrame != Engine::Get().time().frameCount) SyncTransforms();
  impl_->Flush();
}

bool PhysicsWorld::Raycast(Vec3 origin, Vec3 direction, float maxDistance, uint32_t mask, RaycastHit* hit) {
  if (hit) *hit = RaycastHit{};
  float len = glm::length(direction);
  if (!(len > 0) || !(maxDistance > 0)) return false;
  PrepareQuery();
  Vec3 dir = direction / len;
  float reach = std::min(maxDistance, kMaxQueryLength);
  btVector3 from = ToBt(origin), to = ToBt(origin + dir * reach);
  RayCallback cb(from, to);
  cb.filter.mask = mask;
  RayTestFound(impl_->world, cb);
  if (!cb.hit) return false;
  float distance = cb.m_closestHitFraction * reach;
  FillHit(hit, cb.hit, origin + dir * distance, ToVec(cb.normal), distance);
  return true;
}

bool PhysicsWorld::SphereCast(Vec3 origin, float radius, Vec3 direction, float maxDistance, uint32_t mask,
                              RaycastHit* hit) {
  if (hit) *hit = RaycastHit{};
  float len = glm::length(direction);
  if (!(len > 0) || !(maxDistance > 0)) return false;
  if (!(radius > 0)) return Raycast(origin, direction, maxDistance, mask, hit);
  PrepareQuery();
  Vec3 dir = direction / len;
  float reach = std::min(maxDistance, kMaxQueryLength);
  // What the sphere already overlaps where it starts is not "hit" by moving away from it.
  std::vector<ColliderSlot*>& skip = impl_->overlapScratch;
  Overlaps(impl_->world, origin, radius, mask, skip);
  btSphereShape shape(radius);
  SweepCallback cb;
  cb.filter.mask = mask;
  cb.skip = &skip;
  btTransform from(btQuaternion::getIdentity(), ToBt(origin));
  btTransform to(btQuaternion::getIdentity(), ToBt(origin + dir * reach));
  impl_->world.convexSweepTest(&shape, from, to, cb);
  if (!cb.hit) return false;
  FillHit(hit, cb.hit, ToVec(cb.point), ToVec(cb.normal), cb.m_closestHitFraction * reach);
  return true;
}

int PhysicsWorld::OverlapSphere(Vec3 position, float radius, uint32_t mask, std::vector<Collider*>& out) {
  out.clear();
  if (!(radius >= 0)) return 0;
  PrepareQuery();
  std::vector<ColliderSlot*>& found = impl_->overlapScratch;
  Overlaps(impl_->world, position, radius, mask, found);
  // The order colliders entered the world: stable from run to run, whatever Bullet's tree does.
  std::sort(found.begin(), found.end(), [](const ColliderSlot* a, const ColliderSlot* b) { return a->serial < b->serial; });
  for (ColliderSlot* c : found) out.push_back(c->collider);
  return static_cast<int>(out.size());
}

}  // namespace gw
