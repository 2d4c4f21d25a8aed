#include "platform/render/MeshRenderer.h"

#include "platform/core/Entity.h"
#include "platform/render/MeshFilter.h"

namespace gw {

GW_REGISTER(MeshRenderer)

void MeshRenderer::Reflect(TypeBuilder<MeshRenderer>&) {}

Bounds MeshRenderer::bounds() const {
  // Asked of every renderer every frame by the visibility pass: the filter is kept, not searched.
  const MeshFilter* f = filter_.get();
  if (!f) {
    filter_ = GetComponent<MeshFilter>();
    f = filter_.get();
  }
  if (!f || !f->sharedMesh) return Bounds(transform().position(), Vec3(0));
  const Bounds& local = f->sharedMesh->bounds();
  uint32_t pose = transform().poseVersion();
  if (pose != boundsPose_ || local.center != boundsFrom_.center || local.extents != boundsFrom_.extents) {
    worldBounds_ = local.Transformed(transform().localToWorldMatrix());
    boundsFrom_ = local;
    boundsPose_ = pose;
  }
  return worldBounds_;
}

}  // namespace gw
