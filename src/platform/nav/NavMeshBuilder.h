#pragma once
// Baking: triangle soup in, Detour tiles out. Plain data on both sides so that the bake can be
// cached (hash of input and settings) and written to disk.
#include <cstdint>
#include <string>
#include <vector>

#include "platform/core/Math.h"
#include "platform/nav/NavMesh.h"

class dtNavMesh;

namespace gw {

// World-space triangles to bake, all walkable candidates (slope decides the rest).
struct NavGeometry {
  std::vector<float> verts;  // x, y, z per vertex
  std::vector<int> tris;     // three vertex indices per triangle

  void AddTriangle(Vec3 a, Vec3 b, Vec3 c);
  // An oriented box: `world` maps the unit cube [-0.5, 0.5]^3 to the box.
  void AddBox(const Mat4& world);
  void Append(const NavGeometry& other);
  int vertexCount() const { return static_cast<int>(verts.size() / 3); }
  int triangleCount() const { return static_cast<int>(tris.size() / 3); }
  bool empty() const { return tris.empty(); }
};

// The bake: the mesh parameters and one Detour data blob per tile.
struct NavMeshData {
  float origin[3] = {0, 0, 0};
  float tileWidth = 0;
  float tileHeight = 0;
  int maxTiles = 0;
  int maxPolys = 0;
  float walkableHeight = 2.0f;
  float walkableRadius = 0.4f;
  float walkableClimb = 0.45f;
  std::vector<std::vector<uint8_t>> tiles;
  int polyCount = 0;
};

struct NavBakeResult {
  bool ok = false;
  std::string error;
  NavMeshData data;
};

// 64-bit hash of geometry and settings: the cache key.
uint64_t HashNavInput(const NavGeometry& geometry, const NavBuildSettings& settings);

NavBakeResult BakeNavMesh(const NavGeometry& geometry, const NavBuildSettings& settings);

// A Detour mesh built from baked data (copies the tile blobs). Null on failure.
dtNavMesh* CreateDetourMesh(const NavMeshData& data);

// Cache file format: a tagged, versioned, hash-stamped header and the tiles. Read rejects any
// file that does not match `hash` or is truncated.
std::vector<uint8_t> SerializeNavMesh(const NavMeshData& data, uint64_t hash);
bool DeserializeNavMesh(const std::vector<uint8_t>& bytes, uint64_t hash, NavMeshData& out);

}  // namespace gw
