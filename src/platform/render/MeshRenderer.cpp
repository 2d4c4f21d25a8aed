#include "platform/render/MeshRenderer.h"

#include "platform/core/Entity.h"
#include "platform/core/Float4.h"
#include "platform/render/MeshFilter.h"

namespace gw {

GW_REGISTER(MeshRenderer)

namespace {
// The box around `local` after the model matrix `m`, as Bounds::Transformed makes it, a column
// at a time: every moving joint's box is made again each frame for the visibility pass.
Bounds TransformedBox(const Bounds& local, const Mat4& m) {
  const Float4 c0 = LoadFloat4(m[0]), c1 = LoadFloat4(m[1]), c2 = LoadFloat4(m[2]), c3 = LoadFloat4(m[3]);
  // glm's matrix × vector: (m0·x + m1·y) + (m2·z + m3·w), with w = 1.
  const Float4 center = (c0 * local.center.x + c1 * local.center.y) + (c2 * local.center.z + c3 * 1.0f);
  Float4 extents{0, 0, 0, 0};
  extents += AbsFloat4(c0) * local.extents.x;
  extents += AbsFloat4(c1) * local.extents.y;
  extents += AbsFloat4(c2) * local.extents.z;
  Bounds out;
  out.center = Vec3(center[0], center[1], center[2]);
  out.extents = Vec3(extents[0], extents[1], extents[2]);
  return out;
}
}  // namespace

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
    worldBounds_ = TransformedBox(local, transform().localToWorldMatrix());
    boundsFrom_ = local;
    boundsPose_ = pose;
  }
  return worldBounds_;
}

}  // namespace gw
