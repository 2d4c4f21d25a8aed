#include "platform/geometry/Bounds.h"

namespace gw {

Bounds Bounds::Transformed(const Mat4& m) const {
  // Centre moves with the matrix; the half size is the sum of the absolute axis images
  // (the box around the turned box), which avoids touching all eight corners.
  Bounds out;
  out.center = Vec3(m * Vec4(center, 1.0f));
  Vec3 e(0);
  for (int i = 0; i < 3; ++i) e += glm::abs(Vec3(m[i])) * extents[i];
  out.extents = e;
  return out;
}

}  // namespace gw
