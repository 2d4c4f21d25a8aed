/*
 * Registers the sphere collider and reflects the centre and radius that define it.
 */
#include "platform/physics/SphereCollider.h"

namespace gw {

GW_REGISTER(SphereCollider)

void SphereCollider::Reflect(TypeBuilder<SphereCollider>& t) {
  t.Fields<&SphereCollider::center, &SphereCollider::radius>();
}

}  // namespace gw
