#pragma once
// The mesh an entity shows (scene data: "mesh", an asset name such as "Box" or "Plane").
#include <memory>

#include "platform/core/Component.h"
#include "platform/geometry/Bounds.h"
#include "platform/geometry/Mesh.h"
#include "platform/geometry/MeshSource.h"

namespace gw {

class MeshFilter final : public Component, public MeshSource {
  GW_COMPONENT(MeshFilter, Component)

  // The mesh as shared with every other filter that names it.
  std::shared_ptr<Mesh> sharedMesh;

  // This filter's own copy, made on first use, so game code can reshape it alone.
  Mesh* mesh();
  void SetMesh(std::shared_ptr<Mesh> m);  // uses `m` as this filter's own mesh

  // Box around the mesh in the entity's own space (zero size without a mesh).
  Bounds localBounds() const { return sharedMesh ? sharedMesh->bounds() : Bounds(); }

  // What a box collider with no size set, or a mesh collider without triangles, is fitted to.
  const Mesh* sourceMesh() const override { return sharedMesh.get(); }

  static void Reflect(TypeBuilder<MeshFilter>& t);

 private:
  bool own_ = false;
};

}  // namespace gw
