#pragma once
// A triangle mesh kept on the CPU: positions, normals, texture coordinates, colours and indices.
// Game code may rewrite positions and texture coordinates at any time (decal tiles, meshes that
// face the camera); each change bumps the version and the backend re-uploads before it draws.
// Positions refit the local bounds at once.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/Math.h"
#include "platform/data/Assets.h"
#include "platform/geometry/Bounds.h"

namespace gw {

class Mesh final : public Asset {
 public:
  Mesh() = default;

  const std::vector<Vec3>& vertices() const { return vertices_; }
  const std::vector<Vec3>& normals() const { return normals_; }
  const std::vector<Vec2>& uv() const { return uv_; }
  const std::vector<Color>& colors() const { return colors_; }  // empty: white
  const std::vector<uint32_t>& triangles() const { return triangles_; }  // 3 indices a triangle
  int vertexCount() const { return static_cast<int>(vertices_.size()); }
  int triangleCount() const { return static_cast<int>(triangles_.size() / 3); }

  // Each setter copies into the mesh's own storage (no allocation when the size is unchanged).
  void SetVertices(const std::vector<Vec3>& v);
  void SetNormals(const std::vector<Vec3>& n);
  void SetUVs(const std::vector<Vec2>& uv);
  void SetColors(const std::vector<Color>& c);
  // Indices must be below vertexCount(); a bad list is refused with an error line.
  bool SetTriangles(const std::vector<uint32_t>& t);
  void Clear();
  void RecalculateNormals();
  void RecalculateBounds();

  // Box around the positions in the mesh's own space.
  const Bounds& bounds() const { return bounds_; }
  uint64_t version() const { return version_; }

  // An independent copy (its own version history starts again).
  std::shared_ptr<Mesh> Clone() const;

  // Procedural shapes, centred on the origin, in metres; all also reachable through the asset
  // registry by the names "Box", "Cylinder", "Sphere", "Capsule", "Plane", "Quad" (default sizes).
  // Box: size along x, y, z; 24 vertices so each face has its own normal.
  static std::shared_ptr<Mesh> Box(Vec3 size = Vec3(1));
  // Cylinder along y: radius, height, sides; capped.
  static std::shared_ptr<Mesh> Cylinder(float radius = 0.5f, float height = 2.0f, int sides = 16);
  static std::shared_ptr<Mesh> Sphere(float radius = 0.5f, int slices = 16, int stacks = 12);
  // Capsule along y: total height including the two half-sphere caps.
  static std::shared_ptr<Mesh> Capsule(float radius = 0.5f, float height = 2.0f, int slices = 16, int capStacks = 4);
  // Plane in x-z facing up (+y), `cells` squares a side; uv runs 0..uvRepeat across it.
  static std::shared_ptr<Mesh> Plane(Vec2 size = Vec2(10), int cells = 10, float uvRepeat = 1.0f);
  // Quad in x-y facing -z (towards a camera looking down +z), four vertices in the order
  // bottom-left, top-left, bottom-right, top-right, uv (0,0) (0,1) (1,0) (1,1).
  static std::shared_ptr<Mesh> Quad(Vec2 size = Vec2(1));
  // A wedge (ramp) whose slope rises along +z from height 0 at -z/2 to size.y at +z/2.
  static std::shared_ptr<Mesh> Ramp(Vec3 size = Vec3(1));

 private:
  void Touch() { ++version_; }

  std::vector<Vec3> vertices_;
  std::vector<Vec3> normals_;
  std::vector<Vec2> uv_;
  std::vector<Color> colors_;
  std::vector<uint32_t> triangles_;
  Bounds bounds_;
  uint64_t version_ = 1;
};

}  // namespace gw
