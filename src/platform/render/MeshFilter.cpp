/*
 * Holds a shared mesh until mesh() is first called, then swaps in a private copy.
 */
#include "platform/render/MeshFilter.h"

namespace gw {

GW_REGISTER(MeshFilter)

void MeshFilter::Reflect(TypeBuilder<MeshFilter>& t) { t.Field("mesh", &MeshFilter::sharedMesh); }

Mesh* MeshFilter::mesh() {
  if (!own_) {
    sharedMesh = sharedMesh ? sharedMesh->Clone() : std::make_shared<Mesh>();
    own_ = true;
  }
  return sharedMesh.get();
}

void MeshFilter::SetMesh(std::shared_ptr<Mesh> m) {
  sharedMesh = std::move(m);
  // After null, the next mesh() call makes an empty one.
  own_ = sharedMesh != nullptr;
}

}  // namespace gw
