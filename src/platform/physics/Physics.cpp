/*
 * Gives the game a static front to the PhysicsWorld. Calls are forwarded to the current world with
 * their arguments reordered or adapted, so no state is kept here. Overloads without a RaycastHit
 * share the same world query and pass null for the hit.
 */
#include "platform/physics/Physics.h"

#include "platform/core/Entity.h"
#include "platform/physics/PhysicsWorld.h"

namespace gw {

// Null when nothing was hit, so callers must test the result.
Transform* RaycastHit::transform() const { return collider ? &collider->transform() : nullptr; }

bool Physics::Raycast(Vec3 origin, Vec3 direction, RaycastHit& hit, float maxDistance, uint32_t layerMask) {
  return PhysicsWorld::Get().Raycast(origin, direction, maxDistance, layerMask, &hit);
}
bool Physics::Raycast(Vec3 origin, Vec3 direction, float maxDistance, uint32_t layerMask) {
  return PhysicsWorld::Get().Raycast(origin, direction, maxDistance, layerMask, nullptr);
}
bool Physics::Raycast(const Ray& ray, RaycastHit& hit, float maxDistance, uint32_t layerMask) {
  return PhysicsWorld::Get().Raycast(ray.origin, ray.direction, maxDistance, layerMask, &hit);
}
bool Physics::SphereCast(Vec3 origin, float radius, Vec3 direction, RaycastHit& hit, float maxDistance,
                         uint32_t layerMask) {
  return PhysicsWorld::Get().SphereCast(origin, radius, direction, maxDistance, layerMask, &hit);
}
bool Physics::Linecast(Vec3 start, Vec3 end, RaycastHit& hit, uint32_t layerMask) {
  // The unnormalised difference serves as direction and its length as the limit: from (0, 0, 0) to
  // (3, 0, 4) the direction is (3, 0, 4) and the ray ends after 5 metres.
  return PhysicsWorld::Get().Raycast(start, end - start, glm::length(end - start), layerMask, &hit);
}
bool Physics::Linecast(Vec3 start, Vec3 end, uint32_t layerMask) {
  return PhysicsWorld::Get().Raycast(start, end - start, glm::length(end - start), layerMask, nullptr);
}
std::vector<Collider*> Physics::OverlapSphere(Vec3 position, float radius, uint32_t layerMask) {
  std::vector<Collider*> out;
  // Fills a fresh list on every call; OverlapSphereNonAlloc lets frequent callers reuse one.
  PhysicsWorld::Get().OverlapSphere(position, radius, layerMask, out);
  return out;
}
int Physics::OverlapSphereNonAlloc(Vec3 position, float radius, std::vector<Collider*>& results,
                                   uint32_t layerMask) {
  return PhysicsWorld::Get().OverlapSphere(position, radius, layerMask, results);
}
Vec3 Physics::gravity() { return PhysicsWorld::Get().gravity(); }
void Physics::SetGravity(Vec3 g) { PhysicsWorld::Get().SetGravity(g); }
void Physics::IgnoreLayerCollision(int layer1, int layer2, bool ignore) {
  // The world stores the opposite sense, whether layers collide, so the flag is inverted here and
  // again in GetIgnoreLayerCollision. Ignoring layers 3 and 4 passes false, and reading the pair
  // back gives true.
  PhysicsWorld::Get().SetLayersCollide(layer1, layer2, !ignore);
}
bool Physics::GetIgnoreLayerCollision(int layer1, int layer2) {
  return !PhysicsWorld::Get().LayersCollide(layer1, layer2);
}
void Physics::SyncTransforms() { PhysicsWorld::Get().SyncTransforms(); }

}  // namespace gw
