/*
 * Hands out clones of a template and takes them back, trying the cheapest source first: the clone
 * parked last, then one made ahead, then a fresh instantiation. A clone gets a record when it is
 * first handed out and keeps it through parking and respawning until it is found dead. Parked
 * lists, the delay queue and the entity map all refer to records by index, so they survive growth
 * of the record array, and freed indices are used again. Delayed despawns are gathered at the end
 * of a frame, and a sweep clears out what died elsewhere.
 */
#include "platform/pool/EntityPool.h"

#include <algorithm>

#include "platform/core/Scene.h"
#include "platform/core/Time.h"
#include "platform/core/Transform.h"

namespace gw {

namespace {
constexpr uint32_t kSweepInterval = 256;  // frames
const void* KeyOf(const Object& o) { return o.lifeBlock(); }
// An entity whose destruction has been requested already counts as dead, so it is not handed out
// or parked again.
bool Alive(const Entity* e) { return e && !e->destroyRequested(); }
}  // namespace

Entity* EntityPool::Spawn(const Entity& templateEntity, Vec3 position, Quat rotation, Transform* parent) {
  return Engine::Get().GetSystem<EntityPool>().SpawnClone(templateEntity, position, rotation, parent);
}

void EntityPool::Despawn(Entity* entity, float delay) {
  if (entity) Engine::Get().GetSystem<EntityPool>().DespawnEntity(entity, delay);
}

bool EntityPool::IsSpawned(const Entity* entity) {
  const EntityPool* pool = Engine::Get().FindSystem<EntityPool>();
  return pool && pool->IsHandedOut(entity);
}

void EntityPool::Reserve(const Entity& templateEntity, int count) {
  Engine::Get().GetSystem<EntityPool>().ReserveClones(templateEntity, count);
}

// Only live parked and ready clones count towards the target; those in play do not. With a count
// of 10, 3 parked and 2 ready, 5 are made.
void EntityPool::ReserveClones(const Entity& templ, int count) {
  const uint32_t pi = PoolFor(templ);
  const int have = parkedCount(templ) + readyCount(templ);
  Scene& scene = Engine::Get().scene();
  Pool& p = pools_[pi];
  if (p.nextReady > 0) {  // the handed-out head goes, so that the list stays as long as what it holds
    p.ready.erase(p.ready.begin(), p.ready.begin() + static_cast<std::ptrdiff_t>(p.nextReady));
    p.nextReady = 0;
  }
  p.ready.reserve(p.ready.size() + static_cast<std::size_t>(std::max(0, count - have)));
  for (int i = have; i < count; ++i) p.ready.emplace_back(scene.InstantiateInactive(templ));
  if (count > have)
    Engine::Get().ForEachSystem([&templ, made = count - have](EngineSystem& s) { s.OnClonesMadeAhead(templ, made); });
  // Room for every clone's record now, so handing them out never reaches the heap.
  const std::size_t records = records_.size() + p.ready.size();
  records_.reserve(records);
  freeRecords_.reserve(records);
  p.parked.reserve(static_cast<std::size_t>(count));
  pending_.reserve(records);
  due_.reserve(records);
  byEntity_.reserve(records);
}

int EntityPool::readyCount(const Entity& templ) const {
  const Pool* p = FindPool(templ);
  if (!p) return 0;
  int n = 0;
  for (std::size_t i = p->nextReady; i < p->ready.size(); ++i) n += Alive(p->ready[i].get()) ? 1 : 0;
  return n;
}

// Dead entries are skipped and used up on the way. The slot is emptied and the position advanced
// before the clone wakes, so a spawn from its enable steps takes the next slot.
Entity* EntityPool::TakeReady(uint32_t pi, Vec3 position, Quat rotation, Transform* parent) {
  Pool& p = pools_[pi];
  while (p.nextReady < p.ready.size()) {
    Entity* e = p.ready[p.nextReady].get();
    p.ready[p.nextReady] = nullptr;
    ++p.nextReady;
    if (!Alive(e)) continue;
    Engine::Get().scene().MoveTreeToEnd(*e);
    Transform& t = e->transform();
    if (parent) t.SetParent(parent, false);
    t.SetPositionAndRotation(position, rotation);
    e->SetActive(true);
    return e;
  }
  return nullptr;
}

EntityPool::Record* EntityPool::Find(const Entity* e) {
  return const_cast<Record*>(static_cast<const EntityPool*>(this)->Find(e));
}

const EntityPool::Record* EntityPool::Find(const Entity* e) const {
  if (!e) return nullptr;
  auto it = byEntity_.find(KeyOf(*e));
  if (it == byEntity_.end()) return nullptr;
  const Record& r = records_[it->second];
  // The key alone is not enough: the record must still refer to this very entity, or it counts as
  // not pooled.
  return r.entity.get() == e ? &r : nullptr;
}

const EntityPool::Pool* EntityPool::FindPool(const Entity& templ) const {
  for (const auto& p : pools_)
    if (p.key == KeyOf(templ) && p.templ.get() == &templ) return &p;
  return nullptr;
}

// Gives an index, not a pointer, because adding a pool can move the array. Pools are only ever
// appended, so the index stays good.
uint32_t EntityPool::PoolFor(const Entity& templ) {
  if (const Pool* p = FindPool(templ)) return static_cast<uint32_t>(p - pools_.data());
  Pool p;
  p.templ = &templ;
  p.key = KeyOf(templ);
  pools_.push_back(std::move(p));
  return static_cast<uint32_t>(pools_.size() - 1);
}

Entity* EntityPool::SpawnClone(const Entity& templ, Vec3 position, Quat rotation, Transform* parent) {
  const uint32_t pi = PoolFor(templ);
  while (!pools_[pi].parked.empty()) {
    uint32_t ri = pools_[pi].parked.back();
    pools_[pi].parked.pop_back();
    Entity* e = records_[ri].entity.get();
    if (!Alive(e)) {
      // The index has just left the parked list, so it can be freed for reuse at once.
      Forget(ri);
      continue;
    }
    Record& r = records_[ri];
    r.parked = false;
    r.despawnAt = -1;
    Transform& t = e->transform();
    // A parked clone still hangs under its last parent, so a null parent has to be applied here
    // too.
    if (t.parent() != parent) t.SetParent(parent, false);
    t.SetPositionAndRotation(position, rotation);
    // Placed before it wakes, so its enable steps see where it stands.
    e->SetActive(true);
    return e;
  }

  Entity* e = TakeReady(pi, position, rotation, parent);
  if (!e) e = Instantiate(templ, position, rotation, parent);
  if (!e) return nullptr;
  uint32_t ri;
  if (!freeRecords_.empty()) {
    ri = freeRecords_.back();
    freeRecords_.pop_back();
  } else {
    records_.emplace_back();
    ri = static_cast<uint32_t>(records_.size() - 1);
  }
  Record& r = records_[ri];
  r.entity = e;
  r.key = KeyOf(*e);
  r.pool = pi;
  r.parked = false;
  r.despawnAt = -1;
  byEntity_[r.key] = ri;
  if (!e->activeSelf()) e->SetActive(true);  // a template kept inactive still spawns active
  return e;
}

void EntityPool::DespawnEntity(Entity* e, float delay) {
  Record* r = Find(e);
  if (!r) {
    // Not ours to keep: an entity cloned some other way goes the ordinary way.
    Destroy(e, std::max(0.0f, delay));
    return;
  }
  // A second park would list the index twice, and two spawns would then share one entity.
  if (r->parked) return;
  uint32_t ri = static_cast<uint32_t>(r - records_.data());
  if (delay > 0) {
    double due = Time::time() + static_cast<double>(delay);
    if (r->despawnAt < 0) {
      r->despawnAt = due;
      pending_.push_back(ri);
    } else {
      // The earliest request wins: due at 15, a further call at 11 with a delay of 2 brings it to
      // 13, and a later due time changes nothing.
      r->despawnAt = std::min(r->despawnAt, due);
    }
    return;
  }
  Park(ri);
}

void EntityPool::Park(uint32_t ri) {
  Record& r = records_[ri];
  // Cancels any delayed despawn. Its index may stay queued until the next end of frame, which
  // drops it because the time is negative.
  r.despawnAt = -1;
  Entity* e = r.entity.get();
  if (!Alive(e)) return;  // swept later
  r.parked = true;
  pools_[r.pool].parked.push_back(ri);
  // Last: the disable steps may run game code that spawns or despawns again.
  e->SetActive(false);
}

// The caller must have taken the index off the parked list first. The reset leaves a null key,
// which marks the record as free.
void EntityPool::Forget(uint32_t ri) {
  Record& r = records_[ri];
  byEntity_.erase(r.key);
  r = Record{};
  freeRecords_.push_back(ri);
}

bool EntityPool::IsHandedOut(const Entity* e) const {
  const Record* r = Find(e);
  return r && !r->parked;
}

bool EntityPool::IsPooled(const Entity* e) const { return Find(e) != nullptr; }

int EntityPool::parkedCount(const Entity& templ) const {
  const Pool* p = FindPool(templ);
  if (!p) return 0;
  int n = 0;
  for (uint32_t ri : p->parked) n += Alive(records_[ri].entity.get()) ? 1 : 0;
  return n;
}

// Clones made ahead have no record yet, so they are not counted.
int EntityPool::cloneCount(const Entity& templ) const {
  const Pool* p = FindPool(templ);
  if (!p) return 0;
  auto pi = static_cast<uint32_t>(p - pools_.data());
  int n = 0;
  for (const auto& r : records_) n += (r.key && r.pool == pi && Alive(r.entity.get())) ? 1 : 0;
  return n;
}

void EntityPool::OnEndFrame() {
  const double now = Time::time();
  // Due records are collected before any is parked, since parking can run game code that adds to
  // the pending list.
  due_.clear();
  for (std::size_t i = 0; i < pending_.size();) {
    const Record& r = records_[pending_[i]];
    // The small tolerance absorbs rounding: a despawn due at 2.0 goes through at 1.9999999995.
    if (r.despawnAt >= 0 && now + 1e-9 < r.despawnAt) {
      ++i;
      continue;
    }
    if (r.despawnAt >= 0) due_.push_back(pending_[i]);
    // The last entry fills the gap and is looked at next, so the index does not advance.
    pending_[i] = pending_.back();
    pending_.pop_back();
  }
  // Due in the order they were asked for, so runs repeat exactly.
  std::sort(due_.begin(), due_.end(), [this](uint32_t a, uint32_t b) {
    return records_[a].despawnAt != records_[b].despawnAt ? records_[a].despawnAt < records_[b].despawnAt : a < b;
  });
  for (uint32_t ri : due_)
    if (records_[ri].despawnAt >= 0) Park(ri);
  if (++framesSinceSweep_ >= kSweepInterval) Sweep();
}

void EntityPool::OnSceneLoaded() { Sweep(); }

// Parked lists are cleaned before records are freed. Otherwise a stale index could later point at
// a reused record and hand out another entity.
void EntityPool::Sweep() {
  framesSinceSweep_ = 0;
  for (auto& p : pools_) {
    std::erase_if(p.parked, [this](uint32_t ri) { return !Alive(records_[ri].entity.get()); });
    if (p.nextReady == p.ready.size()) {  // every clone made ahead is out: the list goes
      p.ready.clear();
      p.nextReady = 0;
    }
  }
  for (uint32_t ri = 0; ri < records_.size(); ++ri)
    if (records_[ri].key && !Alive(records_[ri].entity.get())) Forget(ri);
  std::erase_if(pending_, [this](uint32_t ri) { return !records_[ri].key; });
}

}  // namespace gw
