#include "platform/physics/SphereCollider.h"

namespace gw {

GW_REGISTER(SphereCollider)

void SphereCollider::Reflect(TypeBuilder<SphereCollider>& t) {
  t.Field("center", &SphereCollider::center).Field("radius", &SphereCollider::radius);
}

}  // namespace gw
