// Bullet shapes from our collider components, with the volume and inertia each adds to a body.
#include <algorithm>
#include <cmath>

#include "platform/core/Entity.h"
#include "platform/core/Log.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/CapsuleCollider.h"
#include "platform/physics/MeshCollider.h"
#include "platform/physics/PhysicsInternal.h"
#include "platform/physics/SphereCollider.h"

namespace gw::physics_detail {

namespace {
using math::kPi;
// Bullet rounds convex shapes by a margin; a margin larger than a fifth of the thinnest half
// size would swell thin floors and curbs, so it shrinks with them.
constexpr float kMaxMargin = 0.04f;

// A half size of 0.01 gives a margin of 0.002, 0.5 would give 0.1 and is capped at 0.04, and
// anything under 0.005 gets the 0.001 minimum.
float Margin(float smallestHalf) { return std::clamp(smallestHalf * 0.2f, 0.001f, kMaxMargin); }
}  // namespace

// Copies the fields that MakeShape builds from, so that two keys can be compared to notice an
// edit. A collider matching none of the casts keeps the default kind.
ShapeKey ReadShapeKey(const Collider& c) {
  ShapeKey k;
  k.trigger = c.isTrigger;
  k.friction = c.friction;
  k.bounciness = c.bounciness;
  k.scale = c.transform().lossyScale();
  Component* self = const_cast<Collider*>(&c);
  if (auto* b = Entity::Cast<BoxCollider>(self)) {
    k.kind = ShapeKind::Box;
    k.center = b->center;
    k.size = b->size;
  } else if (auto* s = Entity::Cast<SphereCollider>(self)) {
    k.kind = ShapeKind::Sphere;
    k.center = s->center;
    k.radius = s->radius;
  } else if (auto* p = Entity::Cast<CapsuleCollider>(self)) {
    k.kind = ShapeKind::Capsule;
    k.center = p->center;
    k.radius = p->radius;
    k.height = p->height;
    // MakeShape indexes the scale with this value, so it must stay within 0 to 2.
    k.direction = std::clamp(p->direction, 0, 2);
  } else if (auto* m = Entity::Cast<MeshCollider>(self)) {
    k.kind = ShapeKind::Mesh;
    // Contents are not compared every step: sizes and storage tell most edits apart, and
    // SetTriangles / ShapeChanged force a rebuild.
    k.meshVersion = (static_cast<uint64_t>(m->vertices.size()) << 32) ^ m->triangles.size() ^
                    reinterpret_cast<uintptr_t>(m->vertices.data()) ^
                    (reinterpret_cast<uintptr_t>(m->triangles.data()) << 1);
  }
  return k;
}

// Builds the shape from slot.key, except that mesh data comes from the component itself. Returns
// null, leaving `part` untouched, when a mesh has no usable triangle. A mesh shape reads the
// slot's arrays in place, so they must outlive it and stay unchanged while it is in use.
std::unique_ptr<btCollisionShape> MakeShape(ColliderSlot& slot, MassPart* part) {
  const ShapeKey& k = slot.key;
  // Mirroring does not alter a primitive's size, so the sign is dropped here; mesh vertices use
  // the signed scale and do get mirrored.
  Vec3 scale = glm::abs(k.scale);
  std::unique_ptr<btCollisionShape> shape;
  float volume = 0;
  switch (k.kind) {
    case ShapeKind::Box: {
      // Size 2 at scale 3 gives a half size of 3. The minimum keeps a box with a zero side from
      // becoming degenerate.
      Vec3 half = glm::max(glm::abs(k.size) * scale * 0.5f, Vec3(1e-4f));
      auto box = std::make_unique<btBoxShape>(ToBt(half));
      box->setMargin(Margin(std::min({half.x, half.y, half.z})));
      volume = 8.0f * half.x * half.y * half.z;
      shape = std::move(box);
      break;
    }
    case ShapeKind::Sphere: {
      // One factor serves all axes, so the sphere stays round under uneven scale.
      float r = std::max(k.radius * MaxAbs(scale), 1e-4f);
      shape = std::make_unique<btSphereShape>(r);
      volume = 4.0f / 3.0f * kPi * r * r * r;
      break;
    }
    case ShapeKind::Capsule: {
      int axis = k.direction;
      float radial = 0;
      for (int i = 0; i < 3; ++i)
        if (i != axis) radial = std::max(radial, scale[i]);
      float r = std::max(k.radius * radial, 1e-4f);
      // The height includes both caps, while Bullet wants only the part between their centres:
      // height 2 with radius 0.5 leaves 1. A height of 0.6 would leave -0.4, so it becomes 0 and
      // the capsule is a sphere.
      float cylinder = std::max(0.0f, k.height * scale[axis] - 2.0f * r);
      if (axis == 0)
        shape = std::make_unique<btCapsuleShapeX>(r, cylinder);
      else if (axis == 2)
        shape = std::make_unique<btCapsuleShapeZ>(r, cylinder);
      else
        shape = std::make_unique<btCapsuleShape>(r, cylinder);
      volume = kPi * r * r * cylinder + 4.0f / 3.0f * kPi * r * r * r;
      break;
    }
    case ShapeKind::Mesh: {
      auto* mesh = static_cast<MeshCollider*>(slot.collider);
      slot.meshVertices.clear();
      slot.meshIndices.clear();
      slot.meshVertices.reserve(mesh->vertices.size() * 3);
      for (Vec3 v : mesh->vertices) {
        Vec3 s = v * k.scale;
        slot.meshVertices.insert(slot.meshVertices.end(), {s.x, s.y, s.z});
      }
      int count = static_cast<int>(mesh->vertices.size());
      // One or two leftover indices at the end form no triangle and are ignored.
      for (std::size_t i = 0; i + 2 < mesh->triangles.size(); i += 3) {
        int a = mesh->triangles[i], b = mesh->triangles[i + 1], c = mesh->triangles[i + 2];
        // Bullet would read outside the vertex array through such an index, so the triangle is
        // left out and the rest kept.
        if (a < 0 || b < 0 || c < 0 || a >= count || b >= count || c >= count) continue;
        slot.meshIndices.insert(slot.meshIndices.end(), {a, b, c});
      }
      // The old array describes storage that was just refilled, so it goes even when no new one
      // follows.
      slot.meshArray.reset();
      if (slot.meshIndices.empty()) return nullptr;
      // Bullet reads our arrays in place; no per-triangle copy, no duplicate-vertex search.
      slot.meshArray = std::make_unique<btTriangleIndexVertexArray>(
          static_cast<int>(slot.meshIndices.size() / 3), slot.meshIndices.data(), 3 * static_cast<int>(sizeof(int)),
          static_cast<int>(slot.meshVertices.size() / 3), slot.meshVertices.data(),
          3 * static_cast<int>(sizeof(btScalar)));
      shape = std::make_unique<btBvhTriangleMeshShape>(slot.meshArray.get(), true);
      break;
    }
  }
  if (part) {
    part->volume = volume;
    btVector3 inertia(0, 0, 0);
    // Taken for 1 kg, so it scales with the mass a part is given: a sphere of radius 0.5 has 0.1,
    // hence 2 at 20 kg. Meshes report zero volume and inertia, as Bullet computes none for moving
    // triangle meshes.
    if (k.kind != ShapeKind::Mesh) shape->calculateLocalInertia(1.0f, inertia);
    part->unitInertia = ToVec(inertia);
  }
  return shape;
}

}  // namespace gw::physics_detail
