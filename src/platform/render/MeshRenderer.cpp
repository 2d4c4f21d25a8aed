#include "platform/render/MeshRenderer.h"

#include "platform/core/Entity.h"
#include "platform/render/MeshFilter.h"

namespace gw {

GW_REGISTER(MeshRenderer)

void MeshRenderer::Reflect(TypeBuilder<MeshRenderer>&) {}

Bounds MeshRenderer::bounds() const {
  const MeshFilter* f = GetComponent<MeshFilter>();
  if (!f || !f->sharedMesh) return Bounds(transform().position(), Vec3(0));
  return f->sharedMesh->bounds().Transformed(transform().localToWorldMatrix());
}

}  // namespace gw
