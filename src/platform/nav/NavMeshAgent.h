#pragma once
// An agent that walks its entity over the navigation mesh, in Detour's crowd.
//
// While the component is enabled and its entity active the agent is in the crowd: it takes
// its place at the entity's position (snapped to the mesh), walks toward its destination at up
// to `speed`, steers around other agents, and writes the entity's position (and, with
// `updateRotation`, its heading) once a frame. Disabling it, deactivating or destroying the
// entity takes it out of the crowd at once; it then stands still and keeps no path.
//
// The agent owns its entity's position while it is in the crowd: move it with Warp(), not by
// writing the transform (the next frame would put it back on its crowd position).
#include <cstdint>

#include "platform/core/Component.h"
#include "platform/core/Math.h"
#include "platform/nav/NavAgentHandle.h"
#include "platform/nav/NavMesh.h"

namespace gw {

class NavMeshSystem;

enum class ObstacleAvoidanceType { None, LowQuality, MedQuality, GoodQuality, HighQuality };
template <>
struct EnumNames<ObstacleAvoidanceType> {
  static constexpr std::array<const char*, 5> names{"None", "LowQuality", "MedQuality", "GoodQuality",
                                                    "HighQuality"};
};

class NavMeshAgent final : public Component {
  GW_COMPONENT(NavMeshAgent, Component)

  // Scene data, in declaration order.
  float speed = 3.5f;            // metres per second
  float angularSpeed = 120.0f;   // degrees per second (heading, with updateRotation)
  float acceleration = 8.0f;     // metres per second squared
  float stoppingDistance = 0.0f; // stops this far from the destination
  float radius = 0.5f;           // metres
  float height = 2.0f;           // metres
  float baseOffset = 0.0f;       // entity origin above the agent's feet
  ObstacleAvoidanceType obstacleAvoidanceType = ObstacleAvoidanceType::GoodQuality;
  bool updatePosition = true;    // write the entity's position each frame
  bool updateRotation = true;    // turn the entity toward its velocity
  int areaMask = NavMesh::AllAreas;

  // Run time: while true the agent brakes to a stand and keeps its destination.
  bool isStopped = false;

  // Ask for a path to the nearest mesh point of `target` (within 10 m of it). False when the
  // agent is not enabled and active, or no mesh point is near `target`. An agent that is
  // enabled but not yet on the mesh keeps the request and walks once it is placed.
  bool SetDestination(Vec3 target);
  Vec3 destination() const { return destination_; }
  // Drop the path; the agent brakes to a stand.
  void ResetPath();
  // Put the agent at the mesh point nearest to `position` (and the entity there), dropping its
  // path. False if the agent is not in the crowd or no mesh point is near.
  bool Warp(Vec3 position);

  bool isOnNavMesh() const;
  bool hasPath() const;
  bool pathPending() const;
  // Distance left along the path to the destination; 0 without a path.
  float remainingDistance() const;
  Vec3 velocity() const;
  Vec3 nextPosition() const;  // the agent's crowd position

  NavAgentHandle handle() const { return handle_; }

  static void Reflect(TypeBuilder<NavMeshAgent>& t);

  void OnEnable() override;
  void OnDisable() override;
  void OnDestroy() override;
  ~NavMeshAgent() override;

 private:
  friend class NavMeshSystem;
  NavMeshSystem* system_ = nullptr;  // set while registered with the system
  int32_t listIndex_ = -1;           // slot in the system's agent list
  NavAgentHandle handle_{};          // in the crowd when valid
  Vec3 destination_{0};
  Vec3 lastWritten_{0};              // entity position we wrote last
  bool destinationPending_ = false;  // asked for before the agent was on the mesh
  bool hasDestination_ = false;
  bool arrived_ = false;             // within stoppingDistance: braking, path kept
  bool brakingForStop_ = false;      // isStopped applied to the crowd
  NavAgentParams applied_{};         // last parameters given to the crowd
  uint32_t targetRef_ = 0;           // mesh polygon of destination_
};

}  // namespace gw
