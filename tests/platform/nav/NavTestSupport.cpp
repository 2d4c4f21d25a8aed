/*
 * Builds test levels from boxes placed by matrices.
 */
#include "NavTestSupport.h"

#include <glm/gtc/matrix_transform.hpp>

namespace gw::navtest {

// Scale applies before translation, so size leaves center unscaled.
Mat4 Box(Vec3 center, Vec3 size) { return glm::scale(glm::translate(Mat4(1.0f), center), size); }

NavGeometry Arena(bool wall) {
  NavGeometry g;
  g.AddBox(Box({0, -0.5f, 0}, {40, 1, 40}));
  if (wall) g.AddBox(Box({0, 1, 0}, {1, 2, 20}));
  return g;
}

}  // namespace gw::navtest
