#include "combat/Blast.h"

#include "platform/core/Entity.h"
#include "platform/physics/Physics.h"

namespace gw::combat {

std::vector<Ref<Collider>> CollidersInBlast(Vec3 centre, float radius) {
  std::vector<Ref<Collider>> out;
  for (Collider* c : Physics::OverlapSphere(centre, radius)) out.emplace_back(c);
  return out;
}

float BlastDistance(const Collider& c, Vec3 centre) { return glm::length(c.entity().transform().position() - centre); }

}  // namespace gw::combat
