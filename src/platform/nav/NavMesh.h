#pragma once
// The navigation mesh as game code sees it: nearest point on the mesh with an area mask.
//
// The mesh is baked with Recast from the scene's static walkable geometry: every active entity
// whose `isStatic` flag is set contributes the colliders it carries (BoxCollider, MeshCollider;
// triggers excluded). Colliders are the physical truth of the level (what the car and the
// enemies actually stand on), so the mesh never walks through a wall that blocks bodies or
// over a decoration that does not. Baking is lazy: the first query or agent after a scene load
// bakes (or loads the cached bake), keyed by a hash of the geometry and the build settings.
#include <cstdint>
#include <limits>

#include "platform/core/Math.h"

namespace gw {

// Result of a query on the mesh. `hit` false: nothing found, `position` is the query point and
// `distance` is infinity.
struct NavMeshHit {
  Vec3 position{0};
  Vec3 normal{0, 1, 0};
  float distance = std::numeric_limits<float>::infinity();
  int mask = 0;  // area mask of the polygon found (1 for the walkable area)
  bool hit = false;
};

// Recast build settings; a scene may set them in its "navigation" block:
//   "navigation": { "cellSize": 0.3, "cellHeight": 0.2, "agentRadius": 0.4, "agentHeight": 2,
//                   "agentMaxClimb": 0.45, "agentMaxSlope": 45, "tileSize": 128 }
struct NavBuildSettings {
  float cellSize = 0.3f;
  float cellHeight = 0.2f;
  float agentRadius = 0.4f;    // walls are kept this far away
  float agentHeight = 2.0f;    // clearance needed under overhangs
  float agentMaxClimb = 0.45f; // steps up to this height are walkable
  float agentMaxSlope = 45.0f; // degrees
  int tileSize = 128;          // cells per tile side
  float regionMinSize = 8.0f;  // cells (squared inside Recast)
  float regionMergeSize = 20.0f;
  float edgeMaxLength = 12.0f;  // metres
  float edgeMaxError = 1.3f;    // cells
  float detailSampleDist = 6.0f;      // cells
  float detailSampleMaxError = 1.0f;  // cell heights
  bool operator==(const NavBuildSettings&) const = default;
};

class NavMesh {
 public:
  // Areas: walkable surfaces are area 1 and answer to mask bit 1 << (area - 1), i.e. mask 1.
  static constexpr int kWalkableArea = 1;
  static constexpr int WalkableMask = 1;
  static constexpr int AllAreas = -1;

  // Nearest point of the mesh to `source` within `maxDistance` metres (true distance, not a
  // box), on polygons whose area is in `areaMask`. Returns hit.hit.
  static bool SamplePosition(Vec3 source, NavMeshHit& hit, float maxDistance, int areaMask);

  // True once a mesh exists for the current scene (bakes it if needed).
  static bool HasMesh();
  // Forget the current mesh: the next query or agent bakes again from the scene's geometry
  // (the cache still answers when the geometry did not change). For level content built at
  // run time, and tests.
  static void Invalidate();
};

}  // namespace gw
