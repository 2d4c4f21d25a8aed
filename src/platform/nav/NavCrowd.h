#pragma once
// Detour's crowd behind our handles. Knows nothing of entities: the nav system drives it, the
// benchmark drives it bare. The crowd grows when full (agents are re-added, paths requested
// again), so a scene is never limited to a fixed number of agents.
#include <DetourCrowd.h>
#include <DetourNavMesh.h>
#include <DetourNavMeshQuery.h>

#include <memory>
#include <vector>

#include "platform/core/Math.h"
#include "platform/nav/NavAgentHandle.h"

namespace gw {

class NavCrowd {
 public:
  explicit NavCrowd(int initialCapacity = 64, float maxAgentRadius = 2.0f);
  ~NavCrowd();
  NavCrowd(const NavCrowd&) = delete;
  NavCrowd& operator=(const NavCrowd&) = delete;

  // Attach to a mesh (null detaches): every agent is removed.
  void SetNavMesh(dtNavMesh* mesh);
  dtNavMesh* navMesh() const { return mesh_; }

  // Adds an agent at `position`, which should lie on the mesh (snap it first). Invalid handle
  // without a mesh.
  NavAgentHandle Add(Vec3 position, const NavAgentParams& params);
  void Remove(NavAgentHandle h);
  bool Contains(NavAgentHandle h) const { return Index(h) >= 0; }
  int count() const { return count_; }
  int capacity() const { return capacity_; }

  void SetParams(NavAgentHandle h, const NavAgentParams& params);
  // Walk toward `target` on polygon `ref` (from a query).
  bool RequestMove(NavAgentHandle h, dtPolyRef ref, Vec3 target);
  // Brake to a stand and drop the path.
  void ResetMove(NavAgentHandle h);
  // Keep the path but ask for zero velocity (a stop that can resume).
  void Halt(NavAgentHandle h);

  void Update(float dt);

  const dtCrowdAgent* agent(NavAgentHandle h) const;
  Vec3 Position(NavAgentHandle h) const;
  Vec3 Velocity(NavAgentHandle h) const;
  dtCrowd& raw() { return *crowd_; }

  // Avoidance presets (index 0..3, low to high quality), shared by crowd and benchmark.
  static void ConfigureAvoidance(dtCrowd& crowd);
  static dtCrowdAgentParams ToDetour(const NavAgentParams& p);

 private:
  struct Slot {
    int index = -1;  // crowd agent index, -1 when free
    uint32_t generation = 1;
    NavAgentParams params;
  };
  int Index(NavAgentHandle h) const;
  void Grow();
  void ReserveSlots();  // room for as many slots as the crowd has agents

  struct CrowdFree {
    void operator()(dtCrowd* c) const;
  };
  std::unique_ptr<dtCrowd, CrowdFree> crowd_;
  dtNavMesh* mesh_ = nullptr;
  int capacity_;
  float maxAgentRadius_;
  int count_ = 0;
  std::vector<Slot> slots_;
  std::vector<uint32_t> freeSlots_;
  std::vector<uint32_t> slotOfIndex_;  // crowd index -> slot (1-based), 0 if none
};

}  // namespace gw
