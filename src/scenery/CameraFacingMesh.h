#pragma once
// Gives the particle system on this entity its own copy of its particle mesh and, each time a
// camera is about to draw the entity, turns the copy to that camera's orientation, whatever the
// entity's own rotation: the mesh always faces the viewer.
#include <memory>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Math.h"

namespace gw {

class Mesh;

class CameraFacingMesh : public Component {
  GW_COMPONENT(CameraFacingMesh, Component)

  std::shared_ptr<Mesh> mesh;   // this entity's own copy of the particle renderer's mesh
  std::vector<Vec3> vertices;   // the copy's vertex positions as cloned, never changed
  std::vector<Vec3> rvertices;  // the turned positions written into the copy

  void Awake() override;
  void OnWillRenderObject() override;
};

}  // namespace gw
