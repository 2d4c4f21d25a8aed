#pragma once
// Static level geometry made of triangles, in the entity's own space. The triangles come from
// the entity's mesh when none are given. Always static: under a Rigidbody it still does not
// move with the body's simulation, only with its transform (an error line says so once).
// Triangles are two-sided for contacts and queries.
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/physics/Collider.h"

namespace gw {

class Mesh;

class MeshCollider final : public Collider {
  GW_COMPONENT(MeshCollider, Collider)

  // Scene data or code: positions and three indices a triangle. Empty: the entity's mesh.
  std::vector<Vec3> vertices;
  std::vector<int> triangles;

  // Replace the triangles (indices outside `vertices` are dropped with an error line).
  void SetTriangles(std::vector<Vec3> positions, std::vector<int> indices);
  void SetMesh(const Mesh& mesh);
  int triangleCount() const { return static_cast<int>(triangles.size() / 3); }

  void Awake() override;
  Bounds LocalShapeBounds() const override;
  static void Reflect(TypeBuilder<MeshCollider>& t);
};

}  // namespace gw
