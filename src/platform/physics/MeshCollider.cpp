/*
 * Fills a collider with triangles, from scene data, from code or from the entity's mesh, and
 * computes their local box. SetMesh and the fallback in Awake both end in SetTriangles, which
 * filters the indices and reports the change.
 */
#include "platform/physics/MeshCollider.h"

#include "platform/core/Entity.h"
#include "platform/core/Log.h"
#include "platform/geometry/Mesh.h"
#include "platform/geometry/MeshSource.h"
#include "platform/physics/PhysicsInternal.h"

namespace gw {

GW_REGISTER(MeshCollider)

void MeshCollider::Reflect(TypeBuilder<MeshCollider>& t) {
  t.Fields<&MeshCollider::vertices, &MeshCollider::triangles>();
}

void MeshCollider::Awake() {
  // Triangles already present win over the entity's mesh.
  if (!triangles.empty()) return;
  const MeshSource* source = MeshSource::Find(entity());
  if (const Mesh* mesh = source ? source->sourceMesh() : nullptr) SetMesh(*mesh);
}

void MeshCollider::SetTriangles(std::vector<Vec3> positions, std::vector<int> indices) {
  vertices = std::move(positions);
  triangles.clear();
  triangles.reserve(indices.size());
  std::size_t dropped = 0;
  int count = static_cast<int>(vertices.size());
  // Stops before an incomplete triangle: seven indices yield two triangles and the last index is
  // ignored.
  for (std::size_t i = 0; i + 2 < indices.size(); i += 3) {
    int a = indices[i], b = indices[i + 1], c = indices[i + 2];
    if (a < 0 || b < 0 || c < 0 || a >= count || b >= count || c >= count) {
      ++dropped;
      continue;
    }
    triangles.insert(triangles.end(), {a, b, c});
  }
  if (dropped || indices.size() % 3)
    Log::Error("mesh collider: " + std::to_string(dropped) + " triangles with bad indices dropped", &entity());
  ShapeChanged();
}

void MeshCollider::SetMesh(const Mesh& mesh) {
  std::vector<int> idx(mesh.triangles().begin(), mesh.triangles().end());
  SetTriangles(mesh.vertices(), std::move(idx));
}

Bounds MeshCollider::LocalShapeBounds() const {
  if (vertices.empty()) return Bounds();
  Bounds b(vertices.front(), Vec3(0));
  for (int i : triangles)
    if (i >= 0 && i < static_cast<int>(vertices.size())) b.Encapsulate(vertices[static_cast<std::size_t>(i)]);
  return b;
}

}  // namespace gw
