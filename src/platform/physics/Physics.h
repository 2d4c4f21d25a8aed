#pragma once
// Scene queries and world settings, as the game calls them.
//
// Queries never report trigger colliders: bullets, rays and blast spheres pass through pickups,
// kill zones and damage volumes. Disabled colliders and colliders of inactive entities are not
// in the world at all. A query starting inside a collider does not report that collider.
#include <cstdint>
#include <limits>
#include <vector>

#include "platform/core/Math.h"
#include "platform/core/Object.h"
#include "platform/physics/Collider.h"
#include "platform/geometry/Ray.h"

namespace gw {

class Entity;
class Rigidbody;
class Transform;

struct RaycastHit {
  Vec3 point{0};
  Vec3 normal{0, 1, 0};
  float distance = 0;        // from the query's origin along its direction, metres
  Ref<Collider> collider;    // null: nothing was hit

  Entity* entity() const { return collider ? &collider->entity() : nullptr; }
  Transform* transform() const;
  Rigidbody* rigidbody() const { return collider ? collider->attachedRigidbody() : nullptr; }
};

// Bit i of a layer mask stands for layer i.
struct LayerMask {
  static constexpr int kIgnoreRaycastLayer = 2;
  static constexpr uint32_t kAllLayers = 0xffffffffu;
  // What queries use unless told otherwise: every layer but "Ignore Raycast" (2).
  static constexpr uint32_t kDefaultRaycastLayers = ~(1u << kIgnoreRaycastLayer);
  static constexpr uint32_t Layer(int layer) { return 1u << layer; }
};

class Physics {
 public:
  static constexpr float kInfinity = std::numeric_limits<float>::infinity();

  // The first collider along the ray within maxDistance. `direction` need not be unit length.
  static bool Raycast(Vec3 origin, Vec3 direction, RaycastHit& hit, float maxDistance = kInfinity,
                      uint32_t layerMask = LayerMask::kDefaultRaycastLayers);
  static bool Raycast(Vec3 origin, Vec3 direction, float maxDistance = kInfinity,
                      uint32_t layerMask = LayerMask::kDefaultRaycastLayers);
  static bool Raycast(const Ray& ray, RaycastHit& hit, float maxDistance = kInfinity,
                      uint32_t layerMask = LayerMask::kDefaultRaycastLayers);
  // A sphere of `radius` swept along the ray; `distance` is how far its centre travelled and
  // `point` where it touched. Colliders the sphere already overlaps at the start are skipped.
  static bool SphereCast(Vec3 origin, float radius, Vec3 direction, RaycastHit& hit,
                         float maxDistance = kInfinity,
                         uint32_t layerMask = LayerMask::kDefaultRaycastLayers);
  // The first collider on the segment from `start` to `end`.
  static bool Linecast(Vec3 start, Vec3 end, RaycastHit& hit,
                       uint32_t layerMask = LayerMask::kDefaultRaycastLayers);
  static bool Linecast(Vec3 start, Vec3 end, uint32_t layerMask = LayerMask::kDefaultRaycastLayers);
  // Every collider touching or inside the sphere, each once, in a stable order (the order
  // the colliders entered the world).
  static std::vector<Collider*> OverlapSphere(Vec3 position, float radius,
                                              uint32_t layerMask = LayerMask::kDefaultRaycastLayers);
  // The same into a list the caller keeps (cleared first); returns the count.
  static int OverlapSphereNonAlloc(Vec3 position, float radius, std::vector<Collider*>& results,
                                   uint32_t layerMask = LayerMask::kDefaultRaycastLayers);

  // m/s², default (0, -9.81, 0).
  static Vec3 gravity();
  static void SetGravity(Vec3 g);

  // Which layers touch each other (all pairs do by default). Takes effect at once.
  static void IgnoreLayerCollision(int layer1, int layer2, bool ignore = true);
  static bool GetIgnoreLayerCollision(int layer1, int layer2);

  // Queries see transforms as they were at the last physics step or at the first query of
  // this frame; call this after moving things by code to make the next query see them.
  static void SyncTransforms();
};

}  // namespace gw
