/*
 * Keeps a table of slots in front of Detour's crowd, so that a handle stays good while the crowd
 * index behind it changes. Calls on a handle go through Index(), which turns it into a crowd index
 * or -1 when the agent is gone. slots_ maps slot to index and slotOfIndex_ maps back; Add, Remove,
 * Grow and SetNavMesh must keep the two in step. A mesh has to be attached with SetNavMesh before
 * Add can succeed.
 */
#include "platform/nav/NavCrowd.h"

#include <DetourCommon.h>

#include <algorithm>
#include <cstring>

namespace gw {

void NavCrowd::CrowdFree::operator()(dtCrowd* c) const { dtFreeCrowd(c); }

NavCrowd::NavCrowd(int initialCapacity, float maxAgentRadius)
    : capacity_(std::max(1, initialCapacity)), maxAgentRadius_(maxAgentRadius) {
  // Enemies join and leave the crowd all through play: the slot lists have the crowd's room
  // from the start, so adding and removing agents takes no memory until the crowd itself grows.
  ReserveSlots();
}

void NavCrowd::ReserveSlots() {
  slots_.reserve(static_cast<std::size_t>(capacity_));
  freeSlots_.reserve(static_cast<std::size_t>(capacity_));
}

NavCrowd::~NavCrowd() = default;

void NavCrowd::ConfigureAvoidance(dtCrowd& crowd) {
  // Sampling grid per quality: more divisions, rings and depth give smoother, costlier
  // avoidance.
  static const unsigned char kDivs[4] = {5, 5, 7, 7};
  static const unsigned char kRings[4] = {2, 2, 2, 3};
  static const unsigned char kDepth[4] = {1, 2, 3, 3};
  dtObstacleAvoidanceParams p;
  // Starts from Detour's own preset 0, so the weights and grid size not set below keep their
  // defaults.
  std::memcpy(&p, crowd.getObstacleAvoidanceParams(0), sizeof(p));
  for (int i = 0; i < 4; ++i) {
    p.velBias = 0.5f;
    p.adaptiveDivs = kDivs[i];
    p.adaptiveRings = kRings[i];
    p.adaptiveDepth = kDepth[i];
    crowd.setObstacleAvoidanceParams(i, &p);
  }
}

dtCrowdAgentParams NavCrowd::ToDetour(const NavAgentParams& a) {
  dtCrowdAgentParams p;
  std::memset(&p, 0, sizeof(p));
  p.radius = a.radius;
  p.height = a.height;
  p.maxAcceleration = a.maxAcceleration;
  p.maxSpeed = a.maxSpeed;
  // Both ranges grow with the agent: a radius of 0.5 looks 6 m around for neighbours and walls and
  // 15 m ahead to shorten its path.
  p.collisionQueryRange = a.radius * 12.0f;
  p.pathOptimizationRange = a.radius * 30.0f;
  p.separationWeight = 2.0f;
  p.updateFlags = DT_CROWD_ANTICIPATE_TURNS | DT_CROWD_OPTIMIZE_VIS | DT_CROWD_OPTIMIZE_TOPO;
  if (a.avoidance >= 0) p.updateFlags |= DT_CROWD_OBSTACLE_AVOIDANCE;
  if (a.separation) p.updateFlags |= DT_CROWD_SEPARATION;
  // An avoidance of -1 is clamped to preset 0, which does no harm because the avoidance flag above
  // was left off.
  p.obstacleAvoidanceType = static_cast<unsigned char>(std::clamp(a.avoidance, 0, 3));
  p.queryFilterType = 0;
  return p;
}

void NavCrowd::SetNavMesh(dtNavMesh* mesh) {
  for (auto& s : slots_)
    if (s.index >= 0) {
      s.index = -1;
      // Handles given out before the change stop matching, even once their slot is used again.
      ++s.generation;
    }
  freeSlots_.clear();
  // Pushed from high to low, so slot 1 is at the back and is handed out first.
  for (uint32_t i = static_cast<uint32_t>(slots_.size()); i > 0; --i) freeSlots_.push_back(i);
  count_ = 0;
  crowd_.reset();
  mesh_ = mesh;
  slotOfIndex_.assign(static_cast<std::size_t>(capacity_), 0);
  if (!mesh_) return;
  crowd_.reset(dtAllocCrowd());
  // When the crowd can't be set up, the state ends up the same as detached: no crowd and no mesh.
  if (!crowd_ || !crowd_->init(capacity_, maxAgentRadius_, mesh_)) {
    crowd_.reset();
    mesh_ = nullptr;
    return;
  }
  ConfigureAvoidance(*crowd_);
}

int NavCrowd::Index(NavAgentHandle h) const {
  if (!h.valid() || h.slot > slots_.size()) return -1;
  const Slot& s = slots_[h.slot - 1];
  return s.generation == h.generation ? s.index : -1;
}

NavAgentHandle NavCrowd::Add(Vec3 position, const NavAgentParams& params) {
  if (!crowd_) return {};
  dtCrowdAgentParams dp = ToDetour(params);
  int idx = crowd_->addAgent(&position.x, &dp);
  // addAgent gives -1 when the crowd is full. If Grow() fails too, the second try fails the same
  // way and the caller gets an invalid handle.
  if (idx < 0) {
    Grow();
    if (!crowd_) return {};
    idx = crowd_->addAgent(&position.x, &dp);
    if (idx < 0) return {};
  }
  uint32_t slot;
  if (!freeSlots_.empty()) {
    slot = freeSlots_.back();
    freeSlots_.pop_back();
  } else {
    slots_.push_back({});
    slot = static_cast<uint32_t>(slots_.size());
  }
  Slot& s = slots_[slot - 1];
  s.index = idx;
  s.params = params;
  slotOfIndex_[static_cast<std::size_t>(idx)] = slot;
  ++count_;
  return {slot, s.generation};
}

void NavCrowd::Remove(NavAgentHandle h) {
  int idx = Index(h);
  if (idx < 0) return;
  crowd_->removeAgent(idx);
  slotOfIndex_[static_cast<std::size_t>(idx)] = 0;
  Slot& s = slots_[h.slot - 1];
  s.index = -1;
  ++s.generation;
  freeSlots_.push_back(h.slot);
  --count_;
}

// Detour's crowd has a fixed size: move every agent, with its motion and its request, into
// one twice as large. Slots (and so our handles) stay the same.
void NavCrowd::Grow() {
  int newCapacity = capacity_ * 2;
  std::unique_ptr<dtCrowd, CrowdFree> bigger(dtAllocCrowd());
  if (!bigger || !bigger->init(newCapacity, maxAgentRadius_, mesh_)) return;
  ConfigureAvoidance(*bigger);
  std::vector<uint32_t> newSlotOfIndex(static_cast<std::size_t>(newCapacity), 0);
  // Agents are packed as they move: with indices 0, 2 and 3 in use, they become 0, 1 and 2, which
  // is why both maps are rewritten.
  for (int i = 0; i < crowd_->getAgentCount(); ++i) {
    uint32_t slot = slotOfIndex_[static_cast<std::size_t>(i)];
    const dtCrowdAgent* old = crowd_->getAgent(i);
    if (!slot || !old || !old->active) continue;
    int idx = bigger->addAgent(old->npos, &old->params);
    if (idx < 0) return;  // cannot happen: the new crowd is larger
    dtCrowdAgent* ag = bigger->getEditableAgent(idx);
    dtVcopy(ag->vel, old->vel);
    dtVcopy(ag->dvel, old->dvel);
    dtVcopy(ag->nvel, old->nvel);
    // In velocity mode Detour keeps the requested velocity in targetPos, so a halted agent stays
    // halted after the move.
    if (old->targetState == DT_CROWDAGENT_TARGET_VELOCITY)
      bigger->requestMoveVelocity(idx, old->targetPos);
    else if (old->targetState != DT_CROWDAGENT_TARGET_NONE && old->targetState != DT_CROWDAGENT_TARGET_FAILED &&
             old->targetRef)
      bigger->requestMoveTarget(idx, old->targetRef, old->targetPos);
    slots_[slot - 1].index = idx;
    newSlotOfIndex[static_cast<std::size_t>(idx)] = slot;
  }
  crowd_ = std::move(bigger);
  slotOfIndex_ = std::move(newSlotOfIndex);
  capacity_ = newCapacity;
  ReserveSlots();
}

void NavCrowd::SetParams(NavAgentHandle h, const NavAgentParams& params) {
  int idx = Index(h);
  if (idx < 0) return;
  Slot& s = slots_[h.slot - 1];
  // Callers may pass the same parameters again and again; Detour hears of them when something
  // differs.
  if (s.params == params) return;
  s.params = params;
  dtCrowdAgentParams dp = ToDetour(params);
  crowd_->updateAgentParameters(idx, &dp);
}

bool NavCrowd::RequestMove(NavAgentHandle h, dtPolyRef ref, Vec3 target) {
  int idx = Index(h);
  return idx >= 0 && ref && crowd_->requestMoveTarget(idx, ref, &target.x);
}

void NavCrowd::ResetMove(NavAgentHandle h) {
  int idx = Index(h);
  if (idx >= 0) crowd_->resetMoveTarget(idx);
}

void NavCrowd::Halt(NavAgentHandle h) {
  int idx = Index(h);
  if (idx < 0) return;
  const float zero[3] = {0, 0, 0};
  // A velocity request replaces the move target, so walking on takes a new RequestMove.
  crowd_->requestMoveVelocity(idx, zero);
}

void NavCrowd::Update(float dt) {
  if (crowd_ && count_ > 0 && dt > 0) crowd_->update(dt, nullptr);
}

const dtCrowdAgent* NavCrowd::agent(NavAgentHandle h) const {
  int idx = Index(h);
  return idx < 0 ? nullptr : crowd_->getAgent(idx);
}

Vec3 NavCrowd::Position(NavAgentHandle h) const {
  const dtCrowdAgent* a = agent(h);
  return a ? Vec3(a->npos[0], a->npos[1], a->npos[2]) : Vec3(0);
}

Vec3 NavCrowd::Velocity(NavAgentHandle h) const {
  const dtCrowdAgent* a = agent(h);
  return a ? Vec3(a->vel[0], a->vel[1], a->vel[2]) : Vec3(0);
}

}  // namespace gw
