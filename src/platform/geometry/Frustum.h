#pragma once
// A camera's view volume, for culling boxes against it.
#include <array>

#include "platform/core/Math.h"
#include "platform/geometry/Bounds.h"

namespace gw {

// The six planes of a view volume, normals pointing inside (n·p + d >= 0 inside).
struct Frustum {
  std::array<Vec4, 6> planes{};
  // From a combined projection × view matrix (OpenGL clip conventions).
  static Frustum FromMatrix(const Mat4& viewProjection);
  // False only when the box lies wholly outside one plane (conservative near the corners).
  bool Intersects(const Bounds& b) const;
};

}  // namespace gw
