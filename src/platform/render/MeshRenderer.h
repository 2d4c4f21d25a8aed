#pragma once
// Draws the mesh of the MeshFilter on the same entity with its materials (one per sub-mesh;
// our meshes have one, extra materials draw the same triangles again as extra passes).
#include "platform/render/Renderer.h"

namespace gw {

class MeshFilter;

class MeshRenderer final : public Renderer {
  GW_COMPONENT(MeshRenderer, Renderer)

  // Without a filter or mesh: a zero-size box at the entity's position.
  Bounds bounds() const override;

  static void Reflect(TypeBuilder<MeshRenderer>& t);
};

}  // namespace gw
