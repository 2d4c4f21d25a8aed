#pragma once
// Private to the physics module: the records the world keeps for each component, and the
// conversions between our maths types and Bullet's. Nothing outside src/platform/physics
// includes this (it pulls in Bullet).
#include <btBulletDynamicsCommon.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/core/BlockCache.h"
#include "platform/core/CacheAllocator.h"
#include "platform/core/Math.h"
#include "platform/core/Object.h"
#include "platform/physics/PhysicsWorld.h"  // also names the component classes

namespace gw::physics_detail {

inline btVector3 ToBt(Vec3 v) { return btVector3(v.x, v.y, v.z); }
inline Vec3 ToVec(const btVector3& v) { return Vec3(v.x(), v.y(), v.z()); }
inline btQuaternion ToBt(Quat q) { return btQuaternion(q.x, q.y, q.z, q.w); }
inline Quat ToQuat(const btQuaternion& q) { return Quat(q.w(), q.x(), q.y(), q.z()); }
inline btTransform ToBt(Vec3 p, Quat q) { return btTransform(ToBt(q), ToBt(p)); }
// The largest scale factor along any axis: what a sphere's radius grows with.
inline float MaxAbs(Vec3 v) { return std::max({std::abs(v.x), std::abs(v.y), std::abs(v.z)}); }

enum class Motion : uint8_t { Static, Kinematic, Dynamic };

struct BodySlot;
struct ColliderSlot;

// What every Bullet object of ours carries as its user pointer: enough for the pair filter
// and the contact reader to decide without touching components.
struct ObjectTag {
  BodySlot* body = nullptr;          // body objects, and triggers attached to a body
  ColliderSlot* collider = nullptr;  // objects made of one collider (static and trigger)
  int layer = 0;
  Motion motion = Motion::Static;
  bool trigger = false;
};

enum class ShapeKind : uint8_t { Box, Sphere, Capsule, Mesh };

// The fields a collider's Bullet shape is made from; a change means a new shape.
struct ShapeKey {
  ShapeKind kind = ShapeKind::Box;
  Vec3 center{0};
  Vec3 size{1};
  float radius = 0;
  float height = 0;
  int direction = 1;
  Vec3 scale{1};
  bool trigger = false;
  float friction = 0;
  float bounciness = 0;
  uint64_t meshVersion = 0;
  bool operator==(const ShapeKey&) const = default;
};

// Colliders and bodies come and go in play (an enemy adds its body when it wakes): their records'
// memory is kept by size in the block cache instead of going back to the heap.
struct ColliderSlot {
  static void* operator new(std::size_t size) { return BlockCache::Take(size); }
  static void operator delete(void* block, std::size_t size) noexcept { BlockCache::Give(block, size); }

  Collider* collider = nullptr;
  uint64_t serial = 0;  // order of entering the world: the stable order of events and results
  BodySlot* body = nullptr;  // the body it moves with; null: static
  int child = -1;            // index in the body's compound (solid colliders of a body)
  ShapeKey key;
  std::unique_ptr<btCollisionShape> shape;
  // Mesh colliders: the scaled triangles Bullet reads in place.
  std::vector<btScalar> meshVertices;
  std::vector<int> meshIndices;
  std::unique_ptr<btTriangleIndexVertexArray> meshArray;
  // Static and trigger colliders are Bullet objects of their own.
  std::unique_ptr<btCollisionObject> object;
  ObjectTag tag;
  uint32_t poseVersion = 0;  // transform version the object was placed at
  Vec3 relPos{0};            // pose relative to the body's entity (solid colliders of a body)
  Quat relRot{1, 0, 0, 0};
  bool meshUnderBodyReported = false;
  std::size_t index = 0;  // in the world's list
};

struct BodySlot {
  static void* operator new(std::size_t size) { return BlockCache::Take(size); }
  static void operator delete(void* block, std::size_t size) noexcept { BlockCache::Give(block, size); }

  Rigidbody* rb = nullptr;
  uint64_t serial = 0;
  std::unique_ptr<btRigidBody> body;
  std::unique_ptr<btCompoundShape> compound;
  // The lists come and go with the bodies enemies add in play: their room circulates in the
  // block cache, as the records' own memory does.
  CacheVector<ColliderSlot*> solids;    // compound child i is solids[i]
  CacheVector<ColliderSlot*> triggers;  // trigger colliders that move with the body
  CacheVector<WheelCollider*> wheels;   // in the order they joined
  ObjectTag tag;
  bool inWorld = false;
  bool shapeDirty = true;  // colliders joined, left or changed: rebuild before the next use
  // Settings as last applied to Bullet.
  float mass = -1;
  float drag = -1;
  float angularDrag = -1;
  float dampingDt = 0;
  bool useGravity = true;
  bool isKinematic = false;
  bool freezeRotation = false;
  int constraints = -1;
  float sleepThreshold = -1;
  Vec3 com{0};           // centre of mass in the entity's frame (unscaled)
  Vec3 autoCom{0};
  Vec3 inertia{1};       // principal moments about the centre of mass
  uint32_t poseVersion = 0;  // transform version after our last write or read
  Vec3 prevVelocity{0};      // before the current step (impact speeds)
  Vec3 kinematicPos{0};      // where a kinematic body was at the last step
  Quat kinematicRot{1, 0, 0, 0};
  bool hasMovePosition = false;
  bool hasMoveRotation = false;
  Vec3 movePosition{0};
  Quat moveRotation{1, 0, 0, 0};
  // Vehicle sub-stepping (set through any of its wheels).
  float substepThreshold = 5.0f;
  int substepsBelow = 20;
  int substepsAbove = 20;
  std::size_t index = 0;
  bool reportedExtraWheels = false;  // the wheels past the solver's limit were logged once
};

struct WheelSlot {
  WheelCollider* wheel = nullptr;
  uint64_t serial = 0;
  BodySlot* body = nullptr;
  // Ground plane cached by this step's cast, and where the wheel hangs from its body: hard
  // point and up axis in the frame of the body's centre of mass.
  bool hasPlane = false;
  Vec3 planePoint{0};
  Vec3 planeNormal{0, 1, 0};
  Vec3 anchor{0};
  Vec3 up{0, 1, 0};
  std::size_t index = 0;
};

// The joint fields a constraint was built from; a change means a new constraint.
struct JointKey {
  int type = -1;
  Vec3 anchor{0};
  Vec3 axis{0};
  Vec3 connectedAnchor{0};
  bool autoConfigure = true;
  bool useLimits = false;
  float minAngle = 0, maxAngle = 0;
  bool enableCollision = false;
  const Rigidbody* connected = nullptr;
  bool operator==(const JointKey&) const = default;
};

struct JointSlot {
  Joint* joint = nullptr;
  uint64_t serial = 0;
  std::unique_ptr<btTypedConstraint> constraint;
  BodySlot* a = nullptr;
  BodySlot* b = nullptr;
  bool dirty = true;
  JointKey key;
  // The connected anchor worked out for this configuration (kept across rebuilds, so a joint
  // rebuilt later does not take the bodies' present offset as its new rest).
  bool anchorConfigured = false;
  btVector3 pivotA{0, 0, 0};  // anchors in the bodies' frames (B: world frame without a body)
  btVector3 pivotB{0, 0, 0};
  std::size_t index = 0;
};

// Mass, centre and inertia of one solid collider, for the body's totals.
struct MassPart {
  float volume = 0;
  Vec3 center{0};      // in the body's entity frame
  Quat rotation{1, 0, 0, 0};
  Vec3 unitInertia{0};  // principal moments for mass 1 in the collider's frame
};

// Shape construction shared by the world and the queries.
std::unique_ptr<btCollisionShape> MakeShape(ColliderSlot& slot, MassPart* part);
ShapeKey ReadShapeKey(const Collider& c);

}  // namespace gw::physics_detail
