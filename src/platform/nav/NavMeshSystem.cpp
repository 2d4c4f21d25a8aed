/*
 * Keeps one Detour mesh in step with the current scene and walks the registered agents over it.
 * Changes to settings, extra geometry or scene set a stale flag; the next EnsureMesh hashes the
 * gathered triangles and settings, then keeps the live mesh or takes one from memory, disk or a
 * fresh bake, in that order. Each Tick ensures the mesh, pushes the agents' fields into the crowd,
 * steps the crowd and copies the result back to the transforms. An agent the crowd no longer holds
 * is placed again on the next Tick, and its unfinished destination is requested again.
 */
#include "platform/nav/NavMeshSystem.h"

#include <DetourCommon.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <thread>

#include "platform/core/Entity.h"
#include "platform/core/Log.h"
#include "platform/core/Scene.h"
#include "platform/core/Time.h"
#include "platform/data/Assets.h"
#include "platform/nav/NavMeshAgent.h"

#include "platform/physics/BoxCollider.h"
#include "platform/physics/MeshCollider.h"

namespace gw {

namespace {

constexpr float kDestinationDistance = 10.0f;  // destinations snap to the mesh within this
// Size of the node pool given to the query, which bounds how far one path search can spread.
constexpr int kQueryNodes = 2048;

// The low 16 bits of the area mask serve as Detour polygon flags, so a mask of -1 becomes 0xffff
// and matches a polygon with at least one flag set.
unsigned short IncludeFlags(int areaMask) { return static_cast<unsigned short>(areaMask & 0xffff); }

// Zero-padded to 16 digits, so cache file names have one length: 255 gives 00000000000000ff. The
// buffer's 17th byte holds the terminator.
std::string Hex(uint64_t v) {
  char buf[17];
  std::snprintf(buf, sizeof(buf), "%016llx", static_cast<unsigned long long>(v));
  return buf;
}

// Nearest point by true distance over the polygons of a box query: Detour's own nearest-poly
// search measures within a box and counts a point above a polygon as on it, which is not
// "within d metres".
class NearestQuery final : public dtPolyQuery {
 public:
  // The squared limit is the starting best, so one comparison tests both the range and the nearest
  // so far. The center pointer is kept, not copied, and must outlive the query.
  NearestQuery(const dtNavMeshQuery& q, const float* center, float maxDistance)
      : q_(q), center_(center), bestSq_(maxDistance * maxDistance) {}
  // Detour hands over polygons in batches, so the best carries over between calls. With a limit of
  // 5 the bar starts at 25; a polygon 3 away lowers it to 9, and one 4 away (16) is then passed
  // over.
  void process(const dtMeshTile*, dtPoly**, dtPolyRef* refs, int count) override {
    for (int i = 0; i < count; ++i) {
      float closest[3];
      if (dtStatusFailed(q_.closestPointOnPoly(refs[i], center_, closest, nullptr))) continue;
      float d = dtVdistSqr(center_, closest);
      if (d <= bestSq_) {
        bestSq_ = d;
        best = refs[i];
        dtVcopy(point, closest);
      }
    }
  }
  dtPolyRef best = 0;
  float point[3] = {0, 0, 0};

 private:
  const dtNavMeshQuery& q_;
  const float* center_;
  float bestSq_;
};

// Puts floors under the component's fields before the crowd sees them. The floor is the first
// argument of std::max, so a NaN field also yields the floor.
NavAgentParams ParamsOf(const NavMeshAgent& a) {
  NavAgentParams p;
  p.radius = std::max(0.05f, a.radius);
  p.height = std::max(0.1f, a.height);
  p.maxSpeed = std::max(0.0f, a.speed);
  p.maxAcceleration = std::max(0.0f, a.acceleration);
  p.avoidance = static_cast<int>(a.obstacleAvoidanceType) - 1;
  p.separation = a.obstacleAvoidanceType != ObstacleAvoidanceType::None;
  return p;
}

// False only when the file can't be opened. An empty file counts as read, and DeserializeNavMesh
// has to judge the bytes.
bool ReadFile(const std::string& path, std::vector<uint8_t>& out) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  out.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  return true;
}

bool WriteFileAtomically(const std::string& path, const std::vector<uint8_t>& bytes) {
  std::error_code ec;
  // The error code isn't examined here: if the folder can't be made, opening the temporary file
  // fails and the function returns false.
  std::filesystem::create_directories(std::filesystem::path(path).parent_path(), ec);
  // The cache folder is shared by every process that runs the game or its tests. Each writer
  // takes a temporary name of its own: with one shared name, two bakes of the same mesh at the
  // same time renamed each other's file away, and the slower one reported the cache unwritten.
  std::string tmp = path + "." + std::to_string(::getpid()) + "-" +
                    std::to_string(std::hash<std::thread::id>{}(std::this_thread::get_id())) + ".tmp";
  bool written = false;
  {
    // The inner block closes the stream, flushing its buffer, before the rename gives the file its
    // final name.
    std::ofstream out(tmp, std::ios::binary | std::ios::trunc);
    if (out) out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    written = static_cast<bool>(out);
  }
  if (written) {
    std::filesystem::rename(tmp, path, ec);
    written = !ec;
  }
  if (!written) std::filesystem::remove(tmp, ec);
  return written;
}

}  // namespace

// Queries come from dtAllocNavMeshQuery, which uses Detour's own allocator, so a plain delete
// would not match.
void NavMeshSystem::QueryFree::operator()(dtNavMeshQuery* q) const { dtFreeNavMeshQuery(q); }

NavMeshSystem::NavMeshSystem() : crowd_(kAgentRoom, 2.0f) {
  // Agents register as enemies wake in play: the list has the crowd's room from the start.
  agents_.reserve(static_cast<std::size_t>(kAgentRoom));
}

// The agents aren't owned here and may outlive the system, so their back pointers are cleared
// rather than left dangling.
NavMeshSystem::~NavMeshSystem() {
  for (NavMeshAgent* a : agents_) {
    a->system_ = nullptr;
    a->listIndex_ = -1;
    a->handle_ = {};
  }
  agents_.clear();
  ReleaseMesh();
}

// Parked apart from settings_ until the next EnsureMesh. OnSceneUnloading resets settings_ but not
// the parked copy, so settings given before the old scene unloads still reach the new one.
void NavMeshSystem::SetSceneSettings(const NavBuildSettings& s) {
  pendingSettings_ = s;
  hasPendingSettings_ = true;
  stale_ = true;
}

// The crowd and the query both refer to the mesh, so they let go before it is freed. Does no harm
// when there is no mesh.
void NavMeshSystem::ReleaseMesh() {
  crowd_.SetNavMesh(nullptr);
  query_.reset();
  if (mesh_) dtFreeNavMesh(mesh_);
  mesh_ = nullptr;
}

// The present mesh stays in use until the next EnsureMesh, and beyond it if the hash comes out the
// same.
void NavMeshSystem::Invalidate() { stale_ = true; }

void NavMeshSystem::AddExtraGeometry(const NavGeometry& g) {
  extra_.Append(g);
  stale_ = true;
}

// Nothing else empties the extra geometry; it stays through scene changes.
void NavMeshSystem::ClearExtraGeometry() {
  extra_ = {};
  stale_ = true;
}

NavGeometry NavMeshSystem::GatherSceneGeometry(Scene& scene) {
  NavGeometry g;
  std::vector<BoxCollider*> boxes;
  std::vector<MeshCollider*> meshes;
  for (const auto& owned : scene.entities()) {
    const Entity& e = *owned;
    if (!e.isStatic || e.isTemplate() || !e.activeInHierarchy() || e.destroyRequested()) continue;
    boxes.clear();
    meshes.clear();
    e.GetComponents(boxes);
    e.GetComponents(meshes);
    if (boxes.empty() && meshes.empty()) continue;
    const Mat4& world = e.transform().localToWorldMatrix();
    for (BoxCollider* b : boxes) {
      if (!b->enabled() || b->isTrigger) continue;
      // Size is applied to the unit cube first, then the center offset, then the entity's
      // transform. With size 4 and center 1 on an axis, the corner at 0.5 lands at 0.5 * 4 + 1 = 3
      // in local space.
      Mat4 m = glm::translate(world, b->center);
      g.AddBox(glm::scale(m, b->size));
    }
    for (MeshCollider* m : meshes) {
      if (!m->enabled() || m->isTrigger) continue;
      const int nv = static_cast<int>(m->vertices.size());
      // Written as i + 2 < size so that an empty list or a leftover one or two indices yields no
      // triangle and the unsigned arithmetic can't wrap.
      for (std::size_t i = 0; i + 2 < m->triangles.size(); i += 3) {
        int a = m->triangles[i], b = m->triangles[i + 1], c = m->triangles[i + 2];
        // A triangle with an index outside the vertex list is dropped; the rest of the mesh is
        // still used.
        if (a < 0 || b < 0 || c < 0 || a >= nv || b >= nv || c >= nv) continue;
        auto w = [&](int k) { return Vec3(world * Vec4(m->vertices[static_cast<std::size_t>(k)], 1.0f)); };
        g.AddTriangle(w(a), w(b), w(c));
      }
    }
  }
  return g;
}

bool NavMeshSystem::EnsureMesh() {
  if (!stale_) return mesh_ != nullptr;
  // Cleared before the work, so a failed bake or an empty scene isn't tried again on every Tick.
  // Another attempt needs something to mark the mesh stale.
  stale_ = false;
  if (hasPendingSettings_) {
    settings_ = pendingSettings_;
    hasPendingSettings_ = false;
  }
  NavGeometry geometry = GatherSceneGeometry(Engine::Get().scene());
  if (!extra_.empty()) geometry.Append(extra_);
  uint64_t hash = HashNavInput(geometry, settings_);
  // An unchanged input keeps the live mesh, and with it the crowd's agents and their paths.
  if (mesh_ && hash == hash_) return true;
  // The old mesh goes before a new one is certain: a failure below leaves no mesh rather than one
  // that no longer fits the scene.
  ReleaseMesh();
  hash_ = hash;
  lastSource_ = Source::None;
  if (geometry.empty()) return false;

  std::shared_ptr<const NavMeshData> data;
  if (auto it = memoryCache_.find(hash); it != memoryCache_.end()) {
    data = it->second;
    lastSource_ = Source::MemoryCache;
  }
  const std::string cachePath = Engine::Get().assets().buildDir() + "/navcache/" + Hex(hash) + ".bin";
  if (!data) {
    std::vector<uint8_t> bytes;
    auto loaded = std::make_shared<NavMeshData>();
    // The hash is in the file name and is checked again against the contents. Reading goes into a
    // separate object, so a rejected file leaves nothing behind and the bake below runs.
    if (ReadFile(cachePath, bytes) && DeserializeNavMesh(bytes, hash, *loaded)) {
      data = loaded;
      lastSource_ = Source::DiskCache;
      Log::Info("Navigation mesh loaded from cache " + Hex(hash) + ": " + std::to_string(loaded->tiles.size()) +
                " tiles, " + std::to_string(loaded->polyCount) + " polygons");
    }
  }
  if (!data) {
    auto start = std::chrono::steady_clock::now();
    // Runs on the calling thread, which waits for it. The time and the count are recorded for
    // failed bakes too.
    NavBakeResult r = BakeNavMesh(geometry, settings_);
    bakeMs_ = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    ++bakeCount_;
    if (!r.ok) {
      Log::Error("Navigation mesh not baked: " + r.error);
      return false;
    }
    char ms[32];
    std::snprintf(ms, sizeof(ms), "%.1f", bakeMs_);
    Log::Info(std::string("Navigation mesh baked in ") + ms + " ms: " + std::to_string(geometry.triangleCount()) +
              " triangles, " + std::to_string(r.data.tiles.size()) + " tiles, " + std::to_string(r.data.polyCount) +
              " polygons");
    auto baked = std::make_shared<NavMeshData>(std::move(r.data));
    // A failed write is only logged, since the baked data in memory is still usable.
    if (!WriteFileAtomically(cachePath, SerializeNavMesh(*baked, hash)))
      Log::Error("Navigation mesh cache not written: " + cachePath);
    data = baked;
    lastSource_ = Source::Baked;
  }
  memoryCache_[hash] = data;

  mesh_ = CreateDetourMesh(*data);
  if (!mesh_) {
    Log::Error("Navigation mesh data rejected by Detour");
    // Taken out again so that the next attempt isn't served the same refused data from memory.
    memoryCache_.erase(hash);
    lastSource_ = Source::None;
    return false;
  }
  query_.reset(dtAllocNavMeshQuery());
  if (!query_ || dtStatusFailed(query_->init(mesh_, kQueryNodes))) {
    ReleaseMesh();
    return false;
  }
  crowd_.SetNavMesh(mesh_);
  return true;
}

// Doesn't call EnsureMesh, so callers that need a current mesh do so first. Written as
// !(maxDistance >= 0), the test catches NaN as well as negative distances.
dtPolyRef NavMeshSystem::NearestPoly(Vec3 p, float maxDistance, int areaMask, Vec3* nearest) {
  if (!query_ || !(maxDistance >= 0) || !std::isfinite(maxDistance) || !std::isfinite(p.x) || !std::isfinite(p.y) ||
      !std::isfinite(p.z))
    return 0;
  dtQueryFilter filter;
  filter.setIncludeFlags(IncludeFlags(areaMask));
  filter.setExcludeFlags(0);
  // The box encloses the sphere of that radius, so no polygon in range is missed. Its corners
  // reach further, about 8.66 for a distance of 5, and NearestQuery drops what lies beyond the
  // radius.
  const float extents[3] = {maxDistance, maxDistance, maxDistance};
  NearestQuery q(*query_, &p.x, maxDistance);
  if (dtStatusFailed(query_->queryPolygons(&p.x, extents, &filter, &q)) || !q.best) return 0;
  if (nearest) *nearest = Vec3(q.point[0], q.point[1], q.point[2]);
  return q.best;
}

bool NavMeshSystem::SamplePosition(Vec3 source, NavMeshHit& hit, float maxDistance, int areaMask) {
  // On failure the caller gets the source position back with hit left at its default.
  hit = NavMeshHit{};
  hit.position = source;
  if (!EnsureMesh()) return false;
  Vec3 p;
  dtPolyRef ref = NearestPoly(source, maxDistance, areaMask, &p);
  if (!ref) return false;
  unsigned short flags = 0;
  mesh_->getPolyFlags(ref, &flags);
  hit.position = p;
  hit.distance = math::Distance(p, source);
  hit.mask = flags;
  hit.hit = true;
  return true;
}

// ---- agents ----------------------------------------------------------------------------------

void NavMeshSystem::Register(NavMeshAgent& a) {
  // Registering twice is harmless. The stored index lets Unregister find the entry without a
  // search.
  if (a.system_ == this) return;
  a.system_ = this;
  a.listIndex_ = static_cast<int32_t>(agents_.size());
  agents_.push_back(&a);
  // Placement waits for the next crowd update: at a scene load every entity is woken first, so
  // the bake sees the level complete.
}

void NavMeshSystem::Unregister(NavMeshAgent& a) {
  if (a.system_ != this) return;
  RemoveFromCrowd(a);
  auto i = static_cast<std::size_t>(a.listIndex_);
  // The last agent fills the gap: removing index 1 of 4 moves the agent at 3 to 1. If the agent is
  // itself the last, this assigns it to itself, so its index must be reset to -1 only afterwards.
  agents_[i] = agents_.back();
  agents_[i]->listIndex_ = static_cast<int32_t>(i);
  agents_.pop_back();
  a.system_ = nullptr;
  a.listIndex_ = -1;
}

// The agent stays in the list, so the next Tick tries to place it again.
void NavMeshSystem::RemoveFromCrowd(NavMeshAgent& a) {
  crowd_.Remove(a.handle_);
  a.handle_ = {};
}

bool NavMeshSystem::Place(NavMeshAgent& a) {
  if (!EnsureMesh()) return false;
  // The transform sits baseOffset above the mesh: at height 3 with an offset of 1, the search
  // starts from height 2.
  Vec3 at = a.transform().position() - Vec3(0, a.baseOffset, 0);
  Vec3 onMesh;
  if (!NearestPoly(at, kPlaceDistance, a.areaMask, &onMesh)) return false;
  a.applied_ = ParamsOf(a);
  a.handle_ = crowd_.Add(onMesh, a.applied_);
  if (!a.handle_.valid()) return false;
  a.brakingForStop_ = false;
  if (a.updatePosition) {
    Vec3 p = onMesh + Vec3(0, a.baseOffset, 0);
    a.transform().SetPosition(p);
    a.lastWritten_ = p;
  }
  // A destination asked for before placement, or kept through a re-bake, is walked now.
  if (a.hasDestination_ && !a.arrived_) RequestMove(a, a.destination_);
  a.destinationPending_ = false;
  return true;
}

bool NavMeshSystem::RequestMove(NavMeshAgent& a, Vec3 target) {
  Vec3 onMesh;
  dtPolyRef ref = NearestPoly(target, kDestinationDistance, a.areaMask, &onMesh);
  if (!ref) return false;
  // The enemies hand out their destination ten times a second, mostly unchanged: keep walking
  // the path already found rather than searching it again.
  if (a.hasDestination_ && !a.arrived_ && !a.isStopped && ref == a.targetRef_ &&
      math::Distance(onMesh, a.destination_) < 1e-3f) {
    const dtCrowdAgent* ag = crowd_.agent(a.handle_);
    if (ag && ag->targetState != DT_CROWDAGENT_TARGET_NONE && ag->targetState != DT_CROWDAGENT_TARGET_FAILED &&
        ag->targetState != DT_CROWDAGENT_TARGET_VELOCITY)
      return true;
  }
  // The snapped point is stored, not the requested one, so the comparison above is between two
  // points on the mesh.
  a.destination_ = onMesh;
  a.hasDestination_ = true;
  a.arrived_ = false;
  // A polygon reference belongs to the mesh it came from. Place sends an unfinished destination
  // through here again, which renews the reference after a new mesh.
  a.targetRef_ = ref;
  if (a.isStopped) return true;  // walked when isStopped is cleared
  // Tells SyncAgent that this request already replaced the halt, so it doesn't send the move a
  // second time.
  a.brakingForStop_ = false;
  return crowd_.RequestMove(a.handle_, ref, onMesh);
}

void NavMeshSystem::SyncAgent(NavMeshAgent& a) {
  if (!crowd_.Contains(a.handle_)) {
    a.handle_ = {};
    if (!Place(a)) return;
  }
  NavAgentParams p = ParamsOf(a);
  // Place records the same parameters, so an agent placed just now isn't updated again.
  if (!(p == a.applied_)) {
    a.applied_ = p;
    crowd_.SetParams(a.handle_, p);
  }
  if (a.isStopped) {
    // The flag remembers that the halt was sent, so it goes out once per stop and not on every
    // Tick.
    if (!a.brakingForStop_) {
      crowd_.Halt(a.handle_);
      a.brakingForStop_ = true;
    }
  } else if (a.brakingForStop_) {
    a.brakingForStop_ = false;
    if (a.hasDestination_ && !a.arrived_) crowd_.RequestMove(a.handle_, a.targetRef_, a.destination_);
    else crowd_.ResetMove(a.handle_);
  }
}

void NavMeshSystem::WriteBack(NavMeshAgent& a, float dt) {
  const dtCrowdAgent* ag = crowd_.agent(a.handle_);
  if (!ag) return;
  // Braking at the stopping distance keeps the path, as a new destination would replace it.
  if (a.hasDestination_ && !a.arrived_ && a.stoppingDistance > 0 && !a.isStopped &&
      ag->targetState == DT_CROWDAGENT_TARGET_VALID && a.remainingDistance() <= a.stoppingDistance) {
    // From here SyncAgent won't resume this destination, and RequestMove treats even the same
    // target as new. With a stopping distance of 0 this branch isn't entered.
    a.arrived_ = true;
    crowd_.Halt(a.handle_);
  }
  Transform& t = a.transform();
  if (a.updatePosition) {
    Vec3 p(ag->npos[0], ag->npos[1] + a.baseOffset, ag->npos[2]);
    // Also writes when something else has moved the transform: while updatePosition is on, the
    // crowd's position wins.
    if (p != a.lastWritten_ || t.position() != p) {
      t.SetPosition(p);
      a.lastWritten_ = p;
    }
  }
  if (a.updateRotation) {
    Vec3 v(ag->vel[0], 0.0f, ag->vel[2]);
    // Compares squared speed, so 0.01 means 0.1 units per second. Slower agents keep their facing,
    // as the direction of a tiny velocity is unsteady.
    if (glm::dot(v, v) > 0.01f) {
      float target = std::atan2(v.x, v.z) * math::kRad2Deg;
      Vec3 f = t.forward();
      float current = std::atan2(f.x, f.z) * math::kRad2Deg;
      float delta = math::DeltaAngle(current, target);
      float step = std::max(0.0f, a.angularSpeed) * dt;
      if (std::abs(delta) > 1e-3f) {
        // Turns by at most angularSpeed degrees per second: at 120 and a dt of 0.05, a difference
        // of 90 degrees closes by 6. Only the yaw is kept; pitch and roll are dropped.
        float yaw = current + std::clamp(delta, -step, step);
        t.SetRotation(math::AngleAxis(yaw, math::kUp));
      }
    }
  }
}

void NavMeshSystem::Tick(float dt) {
  // With no agents no mesh is requested here. The negated test also skips zero, negative and NaN
  // steps.
  if (agents_.empty() || !(dt > 0)) return;
  if (!EnsureMesh()) return;
  // The agent list must not change during these loops, since registering or unregistering would
  // upset the iteration.
  for (NavMeshAgent* a : agents_) SyncAgent(*a);
  crowd_.Update(dt);
  for (NavMeshAgent* a : agents_) WriteBack(*a, dt);
}

void NavMeshSystem::OnAnimate() { Tick(Time::deltaTime()); }

// The memory cache is kept, so coming back to a scene with the same input needs no new bake.
void NavMeshSystem::OnSceneUnloading() {
  ReleaseMesh();
  settings_ = NavBuildSettings{};
  stale_ = true;
}

void NavMeshSystem::OnSceneLoaded() {
  // The level's mesh is made or read with the level, not at the first question in play. A scene
  // without walkable geometry keeps asking, for geometry that comes after its load.
  stale_ = true;
  // The failed attempt cleared the flag, so it is set again and the next call gathers the geometry
  // once more.
  if (!EnsureMesh()) stale_ = true;
}

}  // namespace gw
