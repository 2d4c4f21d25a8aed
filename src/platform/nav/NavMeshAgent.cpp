/*
 * The component's side of crowd walking: it records what the agent was asked to do and answers
 * questions from the live crowd agent. Joining, leaving, placing and move requests go through
 * NavMeshSystem, and system_ is null while the agent is not registered. The destination flags are
 * kept here because the crowd's target state alone can't tell a halted agent from one without a
 * path.
 */
#include "platform/nav/NavMeshAgent.h"

#include <DetourCrowd.h>

#include <limits>

#include "platform/core/Engine.h"
#include "platform/core/Entity.h"
#include "platform/nav/NavMeshSystem.h"

namespace gw {

GW_REGISTER(NavMeshAgent)

void NavMeshAgent::Reflect(TypeBuilder<NavMeshAgent>& t) {
  t.Fields<&NavMeshAgent::speed, &NavMeshAgent::angularSpeed, &NavMeshAgent::acceleration,
      &NavMeshAgent::stoppingDistance, &NavMeshAgent::radius, &NavMeshAgent::height,
      &NavMeshAgent::baseOffset, &NavMeshAgent::obstacleAvoidanceType, &NavMeshAgent::updatePosition,
      &NavMeshAgent::updateRotation, &NavMeshAgent::areaMask>()
      .Methods<&NavMeshAgent::ResetPath>();
}

void NavMeshAgent::OnEnable() { Engine::Get().GetSystem<NavMeshSystem>().Register(*this); }

void NavMeshAgent::OnDisable() {
  // OnDisable, OnDestroy and the destructor can each be the one to unregister, so all three test
  // system_ first.
  if (system_) system_->Unregister(*this);
  hasDestination_ = false;
  destinationPending_ = false;
  arrived_ = false;
  brakingForStop_ = false;
}

void NavMeshAgent::OnDestroy() {
  if (system_) system_->Unregister(*this);
}

NavMeshAgent::~NavMeshAgent() {
  if (system_) system_->Unregister(*this);
}

bool NavMeshAgent::SetDestination(Vec3 target) {
  if (!isActiveAndEnabled()) return false;
  if (!isOnNavMesh()) {
    // Not placed yet (its enable step may not even have run): walk there once placed.
    destination_ = target;
    hasDestination_ = true;
    arrived_ = false;
    destinationPending_ = true;
    return true;
  }
  return system_->RequestMove(*this, target);
}

void NavMeshAgent::ResetPath() {
  hasDestination_ = false;
  destinationPending_ = false;
  arrived_ = false;
  // With a handle that is not in the crowd this does nothing.
  if (system_) system_->crowd().ResetMove(handle_);
  brakingForStop_ = false;
}

bool NavMeshAgent::Warp(Vec3 position) {
  if (!system_ || !system_->EnsureMesh()) return false;
  Vec3 onMesh;
  // The nearest point is found before the agent leaves the crowd, so a failed Warp leaves agent,
  // path and entity as they were. The offset is taken off to search from the feet and added back
  // for the entity.
  if (!system_->NearestPoly(position - Vec3(0, baseOffset, 0), NavMeshSystem::kPlaceDistance, areaMask, &onMesh)) return false;
  system_->RemoveFromCrowd(*this);
  hasDestination_ = false;
  destinationPending_ = false;
  arrived_ = false;
  transform().SetPosition(onMesh + Vec3(0, baseOffset, 0));
  return system_->Place(*this);
}

bool NavMeshAgent::isOnNavMesh() const { return system_ && system_->crowd().Contains(handle_); }

bool NavMeshAgent::hasPath() const {
  if (!hasDestination_ || !system_) return false;
  const dtCrowdAgent* a = system_->crowd().agent(handle_);
  // A halted agent is in velocity mode and its target state is not VALID, so the flags vouch for
  // its path.
  return a && (a->targetState == DT_CROWDAGENT_TARGET_VALID || (arrived_ || isStopped));
}

bool NavMeshAgent::pathPending() const {
  if (!hasDestination_) return false;
  if (destinationPending_) return true;
  if (!system_) return false;
  const dtCrowdAgent* a = system_->crowd().agent(handle_);
  return a && (a->targetState == DT_CROWDAGENT_TARGET_REQUESTING ||
               a->targetState == DT_CROWDAGENT_TARGET_WAITING_FOR_QUEUE ||
               a->targetState == DT_CROWDAGENT_TARGET_WAITING_FOR_PATH);
}

float NavMeshAgent::remainingDistance() const {
  if (!hasDestination_ || !system_) return 0.0f;
  const dtCrowdAgent* a = system_->crowd().agent(handle_);
  if (!a) return 0.0f;
  // No route is known yet, and a 0 here would read as having arrived.
  if (pathPending()) return std::numeric_limits<float>::infinity();
  // Along the corners the crowd steers by; past the last one (when it is not the end of the
  // path) the straight line to the destination, so the figure never overstates.
  Vec3 at(a->npos[0], a->npos[1], a->npos[2]);
  float total = 0;
  bool reachedEnd = false;
  for (int i = 0; i < a->ncorners; ++i) {
    Vec3 c(a->cornerVerts[i * 3], a->cornerVerts[i * 3 + 1], a->cornerVerts[i * 3 + 2]);
    // From (0,0,0) by corners (3,0,0) and (3,0,4) this gives 3 + 4 = 7.
    total += math::Distance(at, c);
    at = c;
    if (a->cornerFlags[i] & DT_STRAIGHTPATH_END) reachedEnd = true;
  }
  if (!reachedEnd) total += math::Distance(at, destination_);
  return total;
}

Vec3 NavMeshAgent::velocity() const { return system_ ? system_->crowd().Velocity(handle_) : Vec3(0); }

Vec3 NavMeshAgent::nextPosition() const {
  // Off the mesh, the entity's position less baseOffset stands in, so both answers are at foot
  // level.
  return isOnNavMesh() ? system_->crowd().Position(handle_) : transform().position() - Vec3(0, baseOffset, 0);
}

}  // namespace gw
