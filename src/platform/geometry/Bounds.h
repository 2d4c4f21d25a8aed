#pragma once
// An axis-aligned box, the common currency of culling, picking and fitting shapes to meshes.
#include "platform/core/Math.h"

namespace gw {

// Axis-aligned box given by its centre and half size (metres).
struct Bounds {
  Vec3 center{0};
  Vec3 extents{0};

  Bounds() = default;
  Bounds(Vec3 c, Vec3 size) : center(c), extents(size * 0.5f) {}

  Vec3 size() const { return extents * 2.0f; }
  Vec3 min() const { return center - extents; }
  Vec3 max() const { return center + extents; }
  void SetMinMax(Vec3 lo, Vec3 hi) {
    center = (lo + hi) * 0.5f;
    extents = (hi - lo) * 0.5f;
  }
  void Encapsulate(Vec3 p) { SetMinMax(glm::min(min(), p), glm::max(max(), p)); }
  void Encapsulate(const Bounds& b) {
    SetMinMax(glm::min(min(), b.min()), glm::max(max(), b.max()));
  }
  bool Contains(Vec3 p) const {
    Vec3 d = glm::abs(p - center);
    return d.x <= extents.x && d.y <= extents.y && d.z <= extents.z;
  }
  // The box around this one after `m` (a model matrix) is applied to it.
  Bounds Transformed(const Mat4& m) const;
};

}  // namespace gw
