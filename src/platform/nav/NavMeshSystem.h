#pragma once
// Engine-owned navigation state: the baked mesh of the current scene, its query object, the
// crowd of agents and the bake caches (in memory for this engine, on disk under the build
// assets' navcache/).
//
// The crowd is updated once a frame in OnAnimate: after the per-frame steps and the timed
// routines and deferred calls, where the enemies hand out their destinations, so a destination
// set this frame is walked this frame; and before the after-all-updates steps and
// rendering, so the chase camera and visibility see the agents where they stand this frame.
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/Engine.h"
#include "platform/nav/NavCrowd.h"
#include "platform/nav/NavMesh.h"
#include "platform/nav/NavMeshBuilder.h"

namespace gw {

class NavMeshAgent;

class NavMeshSystem final : public EngineSystem {
 public:
  // An agent (placed, or warped) further than this off the mesh waits to be placed.
  static constexpr float kPlaceDistance = 5.0f;
  // Agents the crowd and the agent list have room for before they grow.
  static constexpr int kAgentRoom = 64;

  NavMeshSystem();
  ~NavMeshSystem() override;

  // Bakes or loads the current scene's mesh if it is stale. True if a mesh exists afterwards.
  bool EnsureMesh();
  void Invalidate();
  bool hasMesh() const { return mesh_ != nullptr; }
  dtNavMesh* mesh() const { return mesh_; }
  dtNavMeshQuery* query() const { return query_.get(); }
  NavCrowd& crowd() { return crowd_; }

  // Build settings of the current scene's bake. A scene's "navigation" block gives the settings
  // for that scene (SetSceneSettings); a scene without one bakes with the defaults.
  NavBuildSettings& settings() { return settings_; }
  void SetSceneSettings(const NavBuildSettings& s);

  bool SamplePosition(Vec3 source, NavMeshHit& hit, float maxDistance, int areaMask);
  // Nearest polygon to `p` within true distance `maxDistance`; 0 if none.
  dtPolyRef NearestPoly(Vec3 p, float maxDistance, int areaMask, Vec3* nearest);

  // How the last EnsureMesh got its mesh, for tests and logs.
  enum class Source { None, Baked, MemoryCache, DiskCache };
  Source lastSource() const { return lastSource_; }
  uint64_t lastHash() const { return hash_; }
  double lastBakeMilliseconds() const { return bakeMs_; }
  int bakeCount() const { return bakeCount_; }

  // Geometry of the current scene as the bake sees it (static colliders).
  static NavGeometry GatherSceneGeometry(Scene& scene);
  // Bake this soup, added to the scene's static colliders, until cleared (ClearExtraGeometry):
  // level content made by code, tools, tests and benchmarks. Marks the mesh stale.
  void AddExtraGeometry(const NavGeometry& geometry);
  void ClearExtraGeometry();

  // ---- agents ----
  void Register(NavMeshAgent& agent);
  void Unregister(NavMeshAgent& agent);
  // Try to put a registered agent into the crowd (needs a mesh near it).
  bool Place(NavMeshAgent& agent);
  void RemoveFromCrowd(NavMeshAgent& agent);
  // Snap `target` to the mesh and walk the agent there (kept for later while it is stopped).
  bool RequestMove(NavMeshAgent& agent, Vec3 target);
  int agentCount() const { return static_cast<int>(agents_.size()); }

  void OnAnimate() override;
  void OnSceneUnloading() override;
  void OnSceneLoaded() override;

  // Update the crowd and the agents' entities by `dt` seconds (OnAnimate passes the frame time).
  void Tick(float dt);

 private:
  void ReleaseMesh();
  void SyncAgent(NavMeshAgent& a);
  void WriteBack(NavMeshAgent& a, float dt);

  NavBuildSettings settings_;
  NavGeometry extra_;
  NavBuildSettings pendingSettings_;
  bool hasPendingSettings_ = false;
  bool stale_ = true;
  dtNavMesh* mesh_ = nullptr;
  struct QueryFree {
    void operator()(dtNavMeshQuery* q) const;
  };
  std::unique_ptr<dtNavMeshQuery, QueryFree> query_;
  NavCrowd crowd_;
  uint64_t hash_ = 0;
  Source lastSource_ = Source::None;
  double bakeMs_ = 0;
  int bakeCount_ = 0;
  std::map<uint64_t, std::shared_ptr<const NavMeshData>> memoryCache_;
  std::vector<NavMeshAgent*> agents_;  // enabled and active agents; each unregisters itself
  std::vector<dtPolyRef> polyScratch_;
};

}  // namespace gw
