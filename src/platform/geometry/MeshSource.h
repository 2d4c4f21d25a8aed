#pragma once
// A component that shows a CPU-side mesh offers it to the other components of its entity
// through this interface, so physics can fit a box or take a mesh collider's triangles from the
// renderer's mesh without knowing the renderer.
#include "platform/geometry/Mesh.h"

namespace gw {

class Entity;

class MeshSource {
 public:
  // The mesh shown, shared with others that show it; null when there is none.
  virtual const Mesh* sourceMesh() const = 0;

  // The first component of `e` that is a mesh source, or null.
  static const MeshSource* Find(const Entity& e);

 protected:
  ~MeshSource() = default;
};

}  // namespace gw
