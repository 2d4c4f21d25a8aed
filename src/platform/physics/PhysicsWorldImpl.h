#pragma once
// Private state of PhysicsWorld, shared by its source files (world, contacts, queries,
// wheel solver). Not part of the module's interface.
#include <cstddef>
#include <limits>
#include <memory>
#include <vector>

#include "platform/physics/Collision.h"
#include "platform/physics/PhysicsInternal.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/WheelSolver.h"

namespace gw {

class Component;

namespace physics_detail {

// Which pairs the broadphase lets through: layers that collide, never two parts of one body,
// and only pairs that can report something (a trigger with anything that moves with a body;
// two solids of which one is simulated).
struct PairFilter final : btOverlapFilterCallback {
  const PhysicsWorld* world = nullptr;
  bool needBroadphaseCollision(btBroadphaseProxy* p0, btBroadphaseProxy* p1) const override;
};

// Filter of one query: layer mask, optionally a body to look through.
struct QueryFilter {
  uint32_t mask = 0xffffffffu;
  const BodySlot* ignoreBody = nullptr;
};

ColliderSlot* ResolveCollider(const ObjectTag& tag, int childIndex);
bool QueryAccepts(const QueryFilter& f, const ColliderSlot* c);
bool QueryMayTouch(const QueryFilter& f, const btCollisionObject* o);

// Compound bodies report the child shape hit through the shape info's triangle index.
inline int ChildIndex(const btCollisionWorld::LocalShapeInfo* info) { return info ? info->m_triangleIndex : -1; }

// Exact entry of the segment from→to into a box, sphere or capsule placed at `pose`, as a
// fraction of the segment, with the world normal there. Bullet's own ray test against convex
// shapes iterates to a tolerance (centimetres on a box, about a millimetre with its GJK
// variant), which is too coarse for a 50 000 N/m spring standing on the result. Returns false
// when the segment misses or starts inside the shape; `exact` false: not a shape we solve.
bool ExactRayEntry(const btCollisionShape& shape, const btTransform& pose, const btVector3& from,
                   const btVector3& to, btScalar& fraction, btVector3& normal, bool& exact);

// Nearest accepted collider along a ray.
struct RayCallback final : btCollisionWorld::RayResultCallback {
  // Bullet's default ray test finds convex shapes reliably but places the hit coarsely; its
  // GJK variant is closer but misses thin boxes (a 2 cm floor about half the time). So: find
  // with the default, then solve primitives exactly.
  RayCallback(const btVector3& from, const btVector3& to) : rayFrom(from), rayTo(to) {}
  btVector3 rayFrom, rayTo;
  QueryFilter filter;
  ColliderSlot* hit = nullptr;
  btVector3 normal{0, 1, 0};
  bool needsCollision(btBroadphaseProxy* proxy) const override {
    return QueryMayTouch(filter, static_cast<const btCollisionObject*>(proxy->m_clientObject));
  }
  btScalar addSingleResult(btCollisionWorld::LocalRayResult& r, bool normalInWorldSpace) override;
};

// The nearest hit of `cb`'s ray, as world.rayTest finds it, but solving box, sphere and capsule
// objects of their own straight away (ExactRayEntry) instead of first through Bullet's iterative
// convex cast, which costs some 8 000 instructions a ray. What it finds is what the exact solve
// after Bullet's would have kept. Meshes go through Bullet, and so do bodies' compounds when the
// ray enters one of their children nearer than the hit so far.
void RayTestExact(btCollisionWorld& world, RayCallback& cb);

// The nearest hit of `cb`'s ray exactly as world.rayTest finds it (each hit found by Bullet's cast,
// then placed by the exact solve), without Bullet's cast for objects made only of boxes, spheres
// and capsules that the ray enters nowhere nearer than the hit so far.
void RayTestFound(btCollisionWorld& world, RayCallback& cb);

}  // namespace physics_detail

struct PhysicsWorld::Impl {
  explicit Impl(PhysicsWorld& owner);
  ~Impl();

  PhysicsWorld& owner;
  btDefaultCollisionConfiguration config;
  btCollisionDispatcher dispatcher;
  btDbvtBroadphase broadphase;
  btSequentialImpulseConstraintSolver solver;
  btDiscreteDynamicsWorld world;
  physics_detail::PairFilter filter;
  btEmptyShape emptyShape;

  std::vector<std::unique_ptr<physics_detail::ColliderSlot>> colliders;
  std::vector<std::unique_ptr<physics_detail::BodySlot>> bodies;
  // Room in the lists above for what a level adds in play (an enemy's wake adds a body).
  static constexpr std::size_t kCollidersAddedRoom = 128;
  static constexpr std::size_t kBodiesAddedRoom = 64;
  std::vector<std::unique_ptr<physics_detail::WheelSlot>> wheels;
  std::vector<std::unique_ptr<physics_detail::JointSlot>> joints;
  uint64_t nextSerial = 1;
  bool structureDirty = false;  // some body or joint waits for a rebuild
  uint64_t syncedFrame = std::numeric_limits<uint64_t>::max();
  bool unloading = false;  // scene teardown: contacts end silently

  // ---- contacts ----
  struct RawContact {
    uint64_t a = 0, b = 0;  // serials, a < b
    physics_detail::ColliderSlot* sa = nullptr;  // valid during the step that found it
    physics_detail::ColliderSlot* sb = nullptr;
    btVector3 point;
    btVector3 normal;  // from b towards a
    float distance = 0;
    uint32_t seq = 0;  // order found in: keeps a pair's points in manifold order after sorting
  };
  struct Touch {
    uint64_t a = 0, b = 0;
    Ref<Collider> ca, cb;
    bool trigger = false;
  };
  struct Event {
    bool enter = false;
    bool trigger = false;
    bool cancelled = false;
    uint64_t a = 0, b = 0;
    Ref<Collider> ca, cb;
    std::size_t pointBegin = 0, pointEnd = 0;  // into raw (enter only)
    Vec3 velocityA{0}, velocityB{0};
  };
  static constexpr std::size_t kNotDelivering = std::numeric_limits<std::size_t>::max();
  std::vector<RawContact> raw;
  std::vector<Touch> touching;  // sorted by (a, b)
  std::vector<Touch> next;
  std::vector<Event> events;
  std::vector<Event> laterEnters;  // GatherContacts' own: the enters while the exits go first
  std::size_t delivering = kNotDelivering;
  Collision collision;
  std::vector<Ref<Component>> recipients;
  std::vector<physics_detail::ColliderSlot*> overlapScratch;
  std::vector<Collider*> layerScratch;  // OnLayerChanged's own
  std::vector<Collider*> subtreeColliders;    // ReattachSubtree's own
  std::vector<physics_detail::ColliderSlot*> removedParts;  // RemoveBody's own
  std::vector<WheelCollider*> subtreeWheels;  // ReattachSubtree's own
  std::vector<physics_detail::MassPart> massParts;  // RebuildBody's own

  // ---- structure (PhysicsWorld.cpp) ----
  physics_detail::BodySlot* FindBodyFor(const Component& c) const;
  void Attach(physics_detail::ColliderSlot& s, physics_detail::BodySlot* body);
  void Detach(physics_detail::ColliderSlot& s);
  void BuildObject(physics_detail::ColliderSlot& s);
  void DestroyObject(physics_detail::ColliderSlot& s);
  void RebuildBody(physics_detail::BodySlot& b);
  void ApplyBodySettings(physics_detail::BodySlot& b, float dt);
  void BuildJoint(physics_detail::JointSlot& j);
  void DropJoint(physics_detail::JointSlot& j);
  void ReattachSubtree(Entity& root);
  void Flush();
  // Brings Bullet up to date with the components: joints first (a rebuild may follow), then
  // the colliders with objects of their own, then the bodies and what moves with them.
  void Sync(bool forStep, float dt);
  void SyncJoints();
  void SyncColliders();
  void SyncBodies(bool forStep, float dt);
  void WriteBack();
  void ProjectJoints();
  void Readd(btCollisionObject* o, bool isBody);
  void ReaddAll();

  // ---- contacts (PhysicsContacts.cpp) ----
  void GatherContacts();
  void EndContactsOf(uint64_t serial);
  void Deliver();
  void Send(const Event& ev, bool aSide);

  // ---- vehicles (WheelSolver.cpp) ----
  // Kept between steps so that a step does not clear the room of every wheel it could hold.
  physics_detail::WheelSolver wheelSolver;
  void RunVehicles(float dt);
  void AfterVehicles();
};

}  // namespace gw
