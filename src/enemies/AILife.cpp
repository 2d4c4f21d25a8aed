#include "enemies/AILife.h"

namespace gw::ailife {

int CollisionDamage(const CarCollision* car) {
  if (!car) return 0;
  const Rigidbody* body = car->playerRigid.get();
  if (!body) body = car->GetComponent<Rigidbody>();
  const Transform* frame = car->playerRigidTransform.get();
  if (!frame) frame = &car->transform();
  if (!body) return 0;
  float s = std::fabs(frame->InverseTransformDirection(body->velocity()).z);
  if (s > 3) return static_cast<int>(s * car->collisionDamage);
  return 0;
}

}  // namespace gw::ailife
