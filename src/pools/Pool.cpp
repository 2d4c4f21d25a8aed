#include "pools/Pool.h"

#include <algorithm>

#include "platform/audio/AudioSource.h"
#include "platform/core/Engine.h"
#include "platform/core/Entity.h"
#include "platform/core/Log.h"
#include "platform/render/ParticleSystem.h"
#include "pools/PoolsManager.h"
#include "pools/Utils.h"

namespace gw {

void Pool::Reflect(RecordInfo<Pool>& r) {
  r.Field("template", &Pool::templ);
  r.Fields<&Pool::id, &Pool::mode, &Pool::despawnPos, &Pool::despawned, &Pool::spawned, &Pool::m_Root,
      &Pool::allowGrowth, &Pool::debugMessages, &Pool::useCustomRoot, &Pool::audioHandling,
      &Pool::particleHandling, &Pool::size, &Pool::playOnSpawn, &Pool::stopOnDespawn, &Pool::Audio,
      &Pool::Particles>();
}

Pool::Pool() = default;

Pool::Pool(Entity* templ) {
  if (templ) this->templ = templ;
  size = 1;
  Audio = templ && templ->GetComponent<AudioSource>();
  Particles = templ && templ->GetComponent<ParticleSystem>();
}

std::string_view Pool::poolName() const {
  const Entity* t = templ.get();
  return t ? std::string_view(t->name) : std::string_view("None");
}

PoolType Pool::Type() const {
  const Entity* t = templ.get();
  if (t && t->GetComponent<AudioSource>()) return PoolType::Audio;
  if (t && t->GetComponent<ParticleSystem>()) return PoolType::Particles;
  return PoolType::GameObject;
}

namespace {
bool Holds(const std::vector<Ref<Entity>>& list, const Entity* e) {
  return std::any_of(list.begin(), list.end(), [e](const Ref<Entity>& r) { return r.get() == e; });
}
void Remove(std::vector<Ref<Entity>>& list, const Entity* e) {
  auto it = std::find_if(list.begin(), list.end(), [e](const Ref<Entity>& r) { return r.get() == e; });
  if (it != list.end()) list.erase(it);
}
}  // namespace

void Pool::Park(Entity& e) const {
  if (mode == DespawnMode::Move)
    e.transform().SetPosition(despawnPos);
  else
    e.SetActive(false);
}

Entity* Pool::CloneParked() {
  Entity* t = templ.get();
  Transform* root = m_Root.get();
  Vec3 at = root ? root->position() : Vec3(0);
  Quat turn = root ? root->rotation() : math::Identity();
  Entity* clone = Instantiate(*t, at, turn);
  despawned.emplace_back(clone);
  clone->transform().SetParent(root, true);
  Park(*clone);
  // Clones carry the template's own name, so effects are found by it in the scene.
  clone->name = t->name;
  return clone;
}

void Pool::Initialize() {
  if (!templ) return;
  if (!m_Root) m_Root = &Utils::CreateRoot(templ->name)->transform();
  // Both lists get room for the whole pool now, so that handing out and taking back never
  // reach the heap while playing.
  despawned.reserve(static_cast<std::size_t>(std::max(size, 0)) + despawned.size());
  spawned.reserve(despawned.capacity());
  for (int i = 0; i < size; ++i) {
    if (totalCount() > size) break;
    CloneParked();
  }
}

void Pool::AddewObject() {
  if (!Empty() || !allowGrowth || !templ) return;
  CloneParked();
  const PoolsManager* registry = PoolsManager::Instance();
  if (registry->debugMessages && debugMessages) {
    std::string line = "New object of ";
    line += poolName();
    line += "added";
    Log::Info(line);
  }
}

Entity* Pool::Pop() {
  if (despawned.empty()) {
    if (!allowGrowth) return nullptr;
    AddewObject();
    ++size;
    if (despawned.empty()) return nullptr;  // no template to grow from
  }
  Entity* e = despawned.front().get();
  // A parked clone destroyed by other code stays at the head: the pool is stuck, as it would
  // be with any entity that was taken from it behind its back.
  if (!e || e->destroyRequested()) return nullptr;
  despawned.erase(despawned.begin());
  spawned.emplace_back(e);
  if (mode == DespawnMode::Deactivate) e->SetActive(true);
  e->transform().SetParent(nullptr, true);
  return e;
}

void Pool::Push(Entity* obj) {
  if (!obj || Holds(despawned, obj) || !Holds(spawned, obj)) return;
  Remove(spawned, obj);
  despawned.emplace_back(obj);
  Park(*obj);
  obj->transform().SetParent(m_Root.get(), true);
}

Entity* Pool::Spawn(Vec3 pos, Quat rot) {
  const PoolsManager* registry = PoolsManager::Instance();
  Entity* e = Pop();
  if (!e) {
    if (registry->debugMessages) Log::Info("No such object left");
    return nullptr;
  }
  e->transform().SetPosition(pos);
  e->transform().SetRotation(rot);
  registry->Notify(*e, true);
  if ((audioHandling & ComponentHandlingType::playOnSpawn) && Audio)
    if (auto* source = e->GetComponent<AudioSource>()) source->Play();
  if ((particleHandling & ComponentHandlingType::playOnSpawn) && Particles)
    if (auto* particles = e->GetComponent<ParticleSystem>()) particles->Play();
  return e;
}

void Pool::Despawn(Entity* target) {
  if (!target || !Holds(spawned, target)) return;
  Push(target);
  PoolsManager::Instance()->Notify(*target, false);
  if ((audioHandling & ComponentHandlingType::stopOnDespawn) && Audio)
    if (auto* source = target->GetComponent<AudioSource>()) source->Stop();
  if ((particleHandling & ComponentHandlingType::stopOnDespawn) && Particles)
    if (auto* particles = target->GetComponent<ParticleSystem>()) particles->Stop();
}

void Pool::DespawnAll() {
  // Front to back, so that they are parked in the order they were handed out; Push takes each
  // out of `spawned`. An entry whose entity died while handed out cannot be parked: it goes too.
  while (!spawned.empty()) {
    if (Entity* e = spawned.front().get())
      Push(e);
    else
      spawned.erase(spawned.begin());
  }
}

void Pool::ClearAndDestroy() {
  for (const Ref<Entity>& r : despawned)
    if (Entity* e = r.get()) DestroyImmediate(e);
  despawned.clear();
}

}  // namespace gw
