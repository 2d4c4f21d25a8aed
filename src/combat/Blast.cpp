/*
 * Gathers the colliders inside a blast sphere and measures how far their entities lie from its
 * centre.
 */
#include "combat/Blast.h"

#include "platform/core/Entity.h"
#include "platform/physics/Physics.h"

namespace gw::combat {

std::vector<Ref<Collider>> CollidersInBlast(Vec3 centre, float radius) {
  std::vector<Collider*> found;
  std::vector<Ref<Collider>> out;
  CollidersInBlast(centre, radius, found, out);
  return out;
}

void CollidersInBlast(Vec3 centre, float radius, std::vector<Collider*>& found, std::vector<Ref<Collider>>& out) {
  Physics::OverlapSphereNonAlloc(centre, radius, found);
  out.clear();
  for (Collider* c : found) out.emplace_back(c);
}

// Measured to the entity's origin, not its nearest surface, so a large collider can touch the
// sphere and still give a distance beyond the radius.
float BlastDistance(const Collider& c, Vec3 centre) { return glm::length(c.entity().transform().position() - centre); }

}  // namespace gw::combat
