#pragma once
// Draws the mesh of the MeshFilter on the same entity with its materials (one per sub-mesh;
// our meshes have one, extra materials draw the same triangles again as extra passes).
#include "platform/core/Object.h"
#include "platform/render/MeshFilter.h"
#include "platform/render/Renderer.h"

namespace gw {

class MeshRenderer final : public Renderer {
  GW_COMPONENT(MeshRenderer, Renderer)

  // Without a filter or mesh: a zero-size box at the entity's position.
  Bounds bounds() const override;

  static void Reflect(TypeBuilder<MeshRenderer>& t);

 private:
  // The world box is a function of the mesh's own box and the world pose alone, so it is kept
  // until either changes: static scenery, most of what the visibility pass tests every frame,
  // is transformed once.
  mutable Bounds worldBounds_;
  mutable Bounds boundsFrom_;       // the mesh's box it was made from
  mutable uint32_t boundsPose_ = 0;  // the pose version it was made at (poses start at 1)
  // The filter found last: a handle, so a filter destroyed since is looked for again.
  mutable Ref<MeshFilter> filter_;
};

}  // namespace gw
