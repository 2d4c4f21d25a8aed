#pragma once
// A half-line, as cameras make them from screen points and physics casts them.
#include "platform/core/Math.h"

namespace gw {

// Origin and unit direction.
struct Ray {
  Vec3 origin{0};
  Vec3 direction{0, 0, 1};
  Vec3 GetPoint(float distance) const { return origin + direction * distance; }
};

}  // namespace gw
