/*
 * Extracts clip planes from a matrix and tests boxes against them.
 */
#include "platform/geometry/Frustum.h"

namespace gw {

Frustum Frustum::FromMatrix(const Mat4& vp) {
  // Rows of the clip matrix (glm is column-major: vp[col][row]).
  auto row = [&](int r) { return Vec4(vp[0][r], vp[1][r], vp[2][r], vp[3][r]); };
  Vec4 r0 = row(0), r1 = row(1), r2 = row(2), r3 = row(3);
  Frustum f;
  // Clip space keeps -w <= x <= w, so x + w >= 0 gives row 3 plus row 0.
  f.planes = {r3 + r0, r3 - r0, r3 + r1, r3 - r1, r3 + r2, r3 - r2};
  for (Vec4& p : f.planes) {
    float len = glm::length(Vec3(p));
    if (len > 0) p /= len;
  }
  return f;
}

bool Frustum::Intersects(const Bounds& b) const {
  for (const Vec4& p : planes) {
    Vec3 n(p);
    // The box's reach from its centre along n.
    float r = glm::dot(glm::abs(n), b.extents);
    if (glm::dot(n, b.center) + p.w + r < 0.0f) return false;
  }
  return true;
}

}  // namespace gw
