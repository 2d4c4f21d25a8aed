#include "platform/physics/BoxCollider.h"

#include "platform/core/Entity.h"
#include "platform/geometry/MeshSource.h"
#include "platform/physics/PhysicsInternal.h"

namespace gw {

GW_REGISTER(BoxCollider)

void BoxCollider::Reflect(TypeBuilder<BoxCollider>& t) {
  t.Fields<&BoxCollider::center, &BoxCollider::size>();
}

void BoxCollider::Awake() {
  // A box nobody sized wraps the mesh the entity shows, the way a box added by code is
  // expected to fit its object; with no mesh it stays a unit cube.
  if (size != Vec3(1) || center != Vec3(0)) return;
  const MeshSource* source = MeshSource::Find(entity());
  if (const Mesh* mesh = source ? source->sourceMesh() : nullptr) {
    const Bounds& b = mesh->bounds();
    if (b.size() != Vec3(0)) {
      center = b.center;
      size = b.size();
    }
  }
}

}  // namespace gw
