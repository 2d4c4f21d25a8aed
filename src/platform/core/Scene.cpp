#include "platform/core/Scene.h"

#include <algorithm>
#include <unordered_map>

#include "platform/core/Assert.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"

namespace gw {

namespace {
constexpr uint32_t kListFlags[4] = {kCallUpdate, kCallFixedUpdate, kCallLateUpdate, kCallWillRender};
enum ListIndex { kUpdateList = 0, kFixedList = 1, kLateList = 2, kRenderList = 3 };

// Source-to-copy pairs sorted by source: a search in a list the scene keeps, so a clone made
// while playing takes no heap for its map.
class MapContext final : public CloneContext {
 public:
  explicit MapContext(const std::vector<std::pair<Object*, Object*>>& sorted) : map_(sorted) {}
  Object* Map(Object* source) const override {
    if (!source) return nullptr;
    auto it = std::lower_bound(map_.begin(), map_.end(), source,
                               [](const std::pair<Object*, Object*>& p, Object* key) { return p.first < key; });
    return it == map_.end() || it->first != source ? source : it->second;
  }

 private:
  const std::vector<std::pair<Object*, Object*>>& map_;
};
}  // namespace

// One tree's entities in the scene's tree buffer: appended at its end and handed back when the
// scope closes. A step run inside (a destroy step that destroys again) opens its own scope after
// this one and closes it first; entries are read by index because the buffer may move meanwhile.
class Scene::TreeScope {
 public:
  TreeScope(std::vector<Entity*>& buffer, const Entity& root) : buffer_(buffer), begin_(buffer.size()) {
    root.AppendTree(buffer);
    end_ = buffer.size();
  }
  ~TreeScope() { buffer_.resize(begin_); }
  TreeScope(const TreeScope&) = delete;
  TreeScope& operator=(const TreeScope&) = delete;
  std::size_t size() const { return end_ - begin_; }
  Entity* operator[](std::size_t i) const { return buffer_[begin_ + i]; }
  Entity** begin() const { return buffer_.data() + begin_; }
  Entity** end() const { return buffer_.data() + end_; }

 private:
  std::vector<Entity*>& buffer_;
  std::size_t begin_;
  std::size_t end_;
};

Scene::Scene(Engine& engine) : engine_(engine) {
  // Room for a busy level from the start: these lists only ever grow to their high-water mark,
  // and each new mark reached in play would be a trip to the heap in the middle of a fight.
  entities_.reserve(8192);
  entityBits_.reserve(8192);
  for (auto& l : lists_) l.reserve(2048);
  pendingStarts_.reserve(512);
  clonePairs_.reserve(512);  // an enemy's tree is about 150 objects
  cloneMap_.reserve(512);
  startsScratch_.reserve(512);
  invokes_.reserve(1024);
  routines_.reserve(1024);
  destroys_.reserve(512);
  dueDestroys_.reserve(512);
  trees_.reserve(256);
}

Scene::~Scene() {
  // Teardown at engine end: no lifecycle steps run (the game is gone), memory is released.
  for (auto& r : routines_)
    if (r.handle) r.handle.destroy();
  routines_.clear();
  for (auto& e : entities_)
    if (e) e->alive_ = false;
  entities_.clear();
  entityBits_.clear();
}

// ---- creation ----------------------------------------------------------------------------

Entity* Scene::CreateDetached(std::string name, Transform* parent) {
  auto owned = std::unique_ptr<Entity>(new Entity(*this, std::move(name)));
  Entity* e = owned.get();
  e->building_ = true;
  entities_.push_back(std::move(owned));
  entityBits_.push_back(e->typeBits_);
  if (parent) {
    e->transform_->parent_ = parent;
    parent->children_.push_back(e->transform_);
  }
  return e;
}

Entity* Scene::CreateEntity(std::string name, Transform* parent) {
  Entity* e = CreateDetached(std::move(name), parent);
  if (parent && parent->entity().isTemplate_) {
    e->isTemplate_ = true;
    e->persistent_ = true;
  }
  e->building_ = false;
  e->RefreshActiveInHierarchy();
  return e;
}

void Scene::AdoptTemplate(Entity* root) {
  TreeScope all(trees_, *root);
  for (std::size_t i = 0; i < all.size(); ++i) {
    Entity* e = all[i];
    e->isTemplate_ = true;
    e->persistent_ = true;
    e->building_ = false;
    e->activeInHierarchy_ = false;
  }
}

void Scene::ActivateLoaded(const std::vector<Entity*>& roots) {
  for (Entity* r : roots) MarkBuilt(*r);
  for (Entity* r : roots) r->RefreshActiveInHierarchy();
}

void Scene::MarkBuilt(Entity& root) {
  TreeScope all(trees_, root);
  for (std::size_t i = 0; i < all.size(); ++i) all[i]->building_ = false;
}

void Scene::DestroyTreeSilently(Entity* root) {
  TreeScope all(trees_, *root);
  root->transform_->DetachFromParent();
  for (std::size_t i = 0; i < all.size(); ++i) {
    Entity* e = all[i];
    e->alive_ = false;
    for (auto& c : e->components_) RemoveFromLists(c.get());
  }
  FreeEntity(root);  // frees the whole tree
}

void Scene::OnComponentAdded(Component* c) {
  Entity& e = *c->entity_;
  if (!e.activeInHierarchy_) return;
  c->awoken_ = true;
  AddToLists(c);
  c->Awake();
  if (e.activeInHierarchy_ && c->enabled_ && c->entity_->alive_) EnableComponent(c);
}

void Scene::OnEntityActiveChanged(Entity& e, bool nowActive) {
  if (nowActive) {
    for (std::size_t i = 0; i < e.components_.size(); ++i) {
      Component* c = e.components_[i].get();
      if (!c->awoken_) {
        c->awoken_ = true;
        AddToLists(c);
        c->Awake();
      }
      if (!e.activeInHierarchy_) return;  // Awake deactivated its own entity
      if (c->enabled_) EnableComponent(c);
      if (!e.activeInHierarchy_) return;
    }
  } else {
    for (std::size_t i = 0; i < e.components_.size(); ++i) {
      Component* c = e.components_[i].get();
      DisableComponent(c);
      StopRoutines(c);  // deactivating an entity ends its timed routines
    }
  }
}

void Scene::OnComponentEnabledChanged(Component* c) {
  if (!c->entity_->activeInHierarchy_) return;
  if (c->enabled_)
    EnableComponent(c);
  else
    DisableComponent(c);
}

void Scene::EnableComponent(Component* c) {
  if (c->enableCalled_) return;
  c->enableCalled_ = true;
  c->OnEnable();
  if (!c->started_ && !c->startQueued_) {
    c->startQueued_ = true;
    pendingStarts_.emplace_back(c);
  }
}

void Scene::DisableComponent(Component* c) {
  if (!c->enableCalled_) return;
  c->enableCalled_ = false;
  c->OnDisable();
}

void Scene::AddToLists(Component* c) {
  uint32_t flags = c->GetType().callbacks;
  for (int k = 0; k < 4; ++k)
    if ((flags & kListFlags[k]) && c->listSlot_[k] < 0) {
      c->listSlot_[k] = static_cast<int32_t>(lists_[k].size());
      lists_[k].push_back(c);
    }
}

void Scene::RemoveFromLists(Component* c) {
  for (int k = 0; k < 4; ++k)
    if (c->listSlot_[k] >= 0) {
      lists_[k][static_cast<std::size_t>(c->listSlot_[k])] = nullptr;
      c->listSlot_[k] = -1;
      listsDirty_ = true;
    }
}

void Scene::CompactLists() {
  if (!listsDirty_) return;
  for (int k = 0; k < 4; ++k) {
    auto& l = lists_[k];
    std::size_t w = 0;
    for (std::size_t r = 0; r < l.size(); ++r)
      if (l[r]) {
        l[r]->listSlot_[k] = static_cast<int32_t>(w);
        l[w++] = l[r];
      }
    l.resize(w);
  }
  listsDirty_ = false;
}

// ---- cloning -------------------------------------------------------------------------------

Entity* Scene::CloneTree(const Entity& src, Transform* parent, std::vector<std::pair<Object*, Object*>>& map) {
  Entity* e = CreateDetached(src.name, parent);
  e->tag = src.tag;
  e->layer_ = src.layer_;
  e->isStatic = src.isStatic;
  e->activeSelf_ = src.activeSelf_;
  Transform& t = *e->transform_;
  t.localPosition_ = src.transform_->localPosition_;
  t.localRotation_ = src.transform_->localRotation_;
  t.localScale_ = src.transform_->localScale_;
  t.MarkDirty();
  map.emplace_back(const_cast<Entity*>(&src), e);
  map.emplace_back(src.transform_, e->transform_);
  // The clone's lists sized once from the source's, not grown an entry at a time, with room for
  // the components game code adds when the clone wakes (an enemy's body).
  e->components_.reserve(src.components_.size() + Entity::kComponentsAddedRoom);
  e->transform_->children_.reserve(src.transform_->children_.size());
  for (std::size_t i = 1; i < src.components_.size(); ++i) {
    const Component* sc = src.components_[i].get();
    const TypeInfo& type = sc->GetType();
    if (!type.create) continue;
    Component* c = type.create();
    c->entity_ = e;
    c->type_ = &type;
    c->enabled_ = sc->enabled_;
    e->components_.emplace_back(c);
    e->typeBits_ |= TypeBits(type);
    e->callbackBits_ |= type.callbacks;
    map.emplace_back(const_cast<Component*>(sc), c);
  }
  // The copy was made last and its children come after it: the search from the newest end finds
  // it at once.
  OnTypeBitsChanged(*e);
  for (Transform* ch : src.transform_->children_) CloneTree(ch->entity(), e->transform_, map);
  return e;
}

Entity* Scene::Instantiate(const Entity& source) {
  const Transform& st = *source.transform_;
  return Instantiate(source, st.position(), st.rotation(), nullptr);
}

Entity* Scene::Instantiate(const Entity& source, Transform* parent, bool worldPositionStays) {
  const Transform& st = *source.transform_;
  Entity* e = Instantiate(source, st.position(), st.rotation(), nullptr);
  if (parent) {
    if (worldPositionStays) {
      e->transform_->SetParent(parent, true);
    } else {
      e->transform_->SetParent(parent, false);
      e->transform_->SetLocalPosition(st.localPosition_);
      e->transform_->SetLocalRotation(st.localRotation_);
      e->transform_->SetLocalScale(st.localScale_);
    }
  }
  return e;
}

Entity* Scene::CloneDetached(const Entity& source, Transform* parent) {
  // Copying fields runs no game code, so the scene's two lists cannot be in use by another clone.
  clonePairs_.clear();
  Entity* root = CloneTree(source, parent, clonePairs_);
  cloneMap_.assign(clonePairs_.begin(), clonePairs_.end());
  std::sort(cloneMap_.begin(), cloneMap_.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  MapContext ctx(cloneMap_);
  for (auto& [s, d] : clonePairs_) {
    auto* sc = dynamic_cast<Component*>(s);
    if (!sc || dynamic_cast<Transform*>(s)) continue;
    auto* dc = static_cast<Component*>(d);
    for (const TypeInfo* t = &sc->GetType(); t; t = t->base)
      for (const auto& f : t->fields) f.ops->Copy(dc, sc, ctx);
  }
  return root;
}

Entity* Scene::InstantiateInactive(const Entity& source) {
  Entity* root = CloneDetached(source, nullptr);
  root->activeSelf_ = false;
  MarkBuilt(*root);
  return root;
}

void Scene::MoveTreeToEnd(Entity& root) {
  TreeScope tree(trees_, root);
  std::size_t first = entities_.size();
  for (std::size_t i = entities_.size(); i-- > 0;)
    if (entities_[i].get() == &root) {
      first = i;
      break;
    }
  if (first + tree.size() > entities_.size()) return;
  for (std::size_t k = 0; k < tree.size(); ++k)
    if (entities_[first + k].get() != tree[k]) return;
  const auto at = entities_.begin() + static_cast<std::ptrdiff_t>(first);
  std::rotate(at, at + static_cast<std::ptrdiff_t>(tree.size()), entities_.end());
  const auto bitsAt = entityBits_.begin() + static_cast<std::ptrdiff_t>(first);
  std::rotate(bitsAt, bitsAt + static_cast<std::ptrdiff_t>(tree.size()), entityBits_.end());
}

Entity* Scene::Instantiate(const Entity& source, Vec3 position, Quat rotation, Transform* parent) {
  Entity* root = CloneDetached(source, parent);
  root->transform_->SetPosition(position);
  root->transform_->SetRotation(rotation);
  if (parent && parent->entity().isTemplate_) {
    AdoptTemplate(root);
    return root;
  }
  MarkBuilt(*root);
  root->RefreshActiveInHierarchy();
  return root;
}

// ---- destruction ---------------------------------------------------------------------------

void Scene::Destroy(Object* obj, float delay) {
  if (!obj) return;
  if (delay <= 0) obj->destroyRequested_ = true;
  destroys_.push_back({Ref<Object>(obj), engine_.time().time + std::max(0.0f, delay)});
}

// The entity whose message handler is on the stack somewhere in `obj`'s tree (or the entity of
// a component), if any: freeing it would pull the entity out from under its delivery loop.
const Entity* Scene::RunningEntityIn(Object* obj) {
  if (auto* c = dynamic_cast<Component*>(obj)) return c->entity().handlerRunning() ? &c->entity() : nullptr;
  TreeScope tree(trees_, *static_cast<Entity*>(obj));
  for (std::size_t i = 0; i < tree.size(); ++i)
    if (tree[i]->handlerRunning()) return tree[i];
  return nullptr;
}

void Scene::DestroyImmediate(Object* obj) {
  if (!obj) return;
  if (const Entity* running = RunningEntityIn(obj)) {
    // Like a physics world locked during its step: the destroy is refused as immediate and
    // happens at the end of the frame, where nothing of the entity is on the stack.
    Log::Error("DestroyImmediate while a message handler of entity '" + running->name +
                   "' runs; it is destroyed at the end of the frame instead",
               running);
    GW_ASSERT(false, "DestroyImmediate of an entity while one of its message handlers runs");
    Destroy(obj);
    return;
  }
  if (auto* e = dynamic_cast<Entity*>(obj)) {
    if (!e->alive_) return;
    TearDownEntity(*e);
    e->transform_->DetachFromParent();
    FreeEntity(e);
  } else if (auto* c = dynamic_cast<Component*>(obj)) {
    if (dynamic_cast<Transform*>(c)) {
      Log::Error("a Transform cannot be destroyed; destroy its entity", c);
      return;
    }
    Entity& owner = *c->entity_;
    TearDownComponent(c);
    auto& v = owner.components_;
    v.erase(std::remove_if(v.begin(), v.end(), [c](auto& p) { return p.get() == c; }), v.end());
  }
}

void Scene::TearDownComponent(Component* c) {
  if (c->entity_->activeInHierarchy_) DisableComponent(c);
  StopRoutines(c);
  CancelInvokes(c);
  RemoveFromLists(c);
  if (c->awoken_) {
    c->awoken_ = false;
    c->OnDestroy();
  }
}

void Scene::TearDownEntity(Entity& e) {
  // Disable steps first (parent before children), then destroy steps, then the flags.
  TreeScope all(trees_, e);
  for (std::size_t k = 0; k < all.size(); ++k) {
    Entity* x = all[k];
    if (x->activeInHierarchy_) {
      x->activeInHierarchy_ = false;
      for (std::size_t i = 0; i < x->components_.size(); ++i) DisableComponent(x->components_[i].get());
    }
  }
  for (std::size_t k = 0; k < all.size(); ++k) {
    Entity* x = all[k];
    x->alive_ = false;
    // Already inactive, so this does the destroy steps only.
    for (std::size_t i = 0; i < x->components_.size(); ++i) TearDownComponent(x->components_[i].get());
  }
}

void Scene::FreeEntity(Entity* e) {
  // Children are freed with their parent; unlink them first so nothing points back.
  TreeScope all(trees_, *e);
  for (std::size_t i = 0; i < all.size(); ++i) {
    all[i]->transform_->children_.clear();
    all[i]->transform_->parent_ = nullptr;
  }
  // One pass over the scene's list, not one per freed entity. The range is read again for each
  // entry: a component's destructor runs in reset() and must not leave us a moved buffer.
  std::sort(all.begin(), all.end());
  for (auto& p : entities_)
    if (std::binary_search(all.begin(), all.end(), p.get())) p.reset();
  std::size_t kept = 0;
  for (std::size_t i = 0; i < entities_.size(); ++i)
    if (entities_[i]) {
      entities_[kept] = std::move(entities_[i]);
      entityBits_[kept] = entityBits_[i];
      ++kept;
    }
  entities_.resize(kept);
  entityBits_.resize(kept);
}

void Scene::OnTypeBitsChanged(const Entity& e) {
  // Components added in play are few; the entity is looked for from the newest end.
  for (std::size_t i = entities_.size(); i-- > 0;)
    if (entities_[i].get() == &e) {
      entityBits_[i] = e.typeBits_;
      return;
    }
}

void Scene::FlushDestroys() {
  double now = engine_.time().time;
  // Destroy steps may queue more destroys; those wait for the next frame's flush. The due ones
  // move to a buffer the scene keeps, so frames with delayed destroys pending take no heap.
  dueDestroys_.clear();
  std::size_t kept = 0;
  for (auto& d : destroys_) {
    if (d.due <= now)
      dueDestroys_.push_back(std::move(d));
    else
      destroys_[kept++] = std::move(d);
  }
  destroys_.erase(destroys_.begin() + static_cast<std::ptrdiff_t>(kept), destroys_.end());
  for (auto& d : dueDestroys_)
    if (Object* o = d.target.get()) DestroyImmediate(o);
  dueDestroys_.clear();
  CompactLists();
  invokes_.erase(std::remove_if(invokes_.begin(), invokes_.end(), [](const Invoke& i) { return i.cancelled; }),
                 invokes_.end());
  routines_.erase(std::remove_if(routines_.begin(), routines_.end(), [](const RoutineSlot& r) { return !r.handle; }),
                  routines_.end());
}

void Scene::DontDestroyOnLoad(Entity* e) {
  if (!e) return;
  Entity* root = &e->transform_->root()->entity();
  root->persistent_ = true;
}

void Scene::UnloadForSceneChange() {
  std::vector<Entity*> roots;
  for (auto& p : entities_)
    if (p && p->alive_ && !p->building_ && !p->transform_->parent_ && !p->persistent_) roots.push_back(p.get());
  for (Entity* r : roots) TearDownEntity(*r);
  for (Entity* r : roots) FreeEntity(r);
  destroys_.erase(std::remove_if(destroys_.begin(), destroys_.end(), [](auto& d) { return !d.target; }), destroys_.end());
  pendingStarts_.erase(std::remove_if(pendingStarts_.begin(), pendingStarts_.end(), [](auto& r) { return !r; }),
                       pendingStarts_.end());
  CompactLists();
}

// ---- lookups -------------------------------------------------------------------------------

Entity* Scene::SearchableAt(std::size_t i, uint64_t bits, bool includeInactive) const {
  // The bits are read from the scene's own dense copy: most entities lack the types, and are
  // passed over without touching them.
  if (!(entityBits_[i] & bits)) return nullptr;
  Entity* e = entities_[i].get();
  if (!e || e->isTemplate_ || !e->alive_ || e->building_) return nullptr;
  if (!includeInactive && !e->activeInHierarchy_) return nullptr;
  return e;
}

void Scene::VisitComponents(const TypeInfo& type, bool includeInactive,
                            const std::function<bool(Component*)>& fn) const {
  const uint64_t bit = TypeBit(type);
  for (std::size_t i = 0; i < entities_.size(); ++i) {
    if (Entity* e = SearchableAt(i, bit, includeInactive))
      for (auto& c : e->components_)
        if (c->GetType().IsA(type) && !fn(c.get())) return;
  }
}

void Scene::VisitComponentsOfTypes(const TypeInfo* const* types, std::vector<Component*>* found, std::size_t count,
                                   bool includeInactive) const {
  constexpr std::size_t kMaxTypes = 16;
  GW_ASSERT(count <= kMaxTypes, "CollectObjectsOfTypes takes at most 16 types");
  uint64_t typeBits[kMaxTypes];
  uint64_t bits = 0;
  for (std::size_t k = 0; k < count; ++k) {
    found[k].clear();
    typeBits[k] = TypeBit(*types[k]);
    bits |= typeBits[k];
  }
  for (std::size_t i = 0; i < entities_.size(); ++i) {
    Entity* e = SearchableAt(i, bits, includeInactive);
    if (!e) continue;
    // Only the types whose bit this entity has can be among its components.
    const uint64_t has = entityBits_[i] & bits;
    for (auto& c : e->components_) {
      const TypeInfo& type = c->GetType();
      for (std::size_t k = 0; k < count; ++k)
        if ((has & typeBits[k]) && type.IsA(*types[k])) found[k].push_back(c.get());
    }
  }
}

Entity* Scene::FindActiveEntity(std::string_view name) const {
  for (auto& e : entities_)
    if (e && e->alive_ && !e->isTemplate_ && e->activeInHierarchy_ && e->name == name) return e.get();
  return nullptr;
}

std::vector<Entity*> Scene::FindEntitiesWithTag(std::string_view tag) const {
  std::vector<Entity*> out;
  for (auto& e : entities_)
    if (e && e->alive_ && !e->isTemplate_ && e->activeInHierarchy_ && e->tag == tag) out.push_back(e.get());
  return out;
}

Entity* Scene::FindEntityWithTag(std::string_view tag) const {
  for (auto& e : entities_)
    if (e && e->alive_ && !e->isTemplate_ && e->activeInHierarchy_ && e->tag == tag) return e.get();
  return nullptr;
}

std::vector<Entity*> Scene::roots() const {
  std::vector<Entity*> out;
  for (auto& e : entities_)
    if (e && e->alive_ && !e->isTemplate_ && !e->transform_->parent_) out.push_back(e.get());
  return out;
}

size_t Scene::entityCount() const {
  size_t n = 0;
  for (auto& e : entities_)
    if (e && e->alive_ && !e->isTemplate_) ++n;
  return n;
}

// ---- the frame -----------------------------------------------------------------------------

void Scene::RunPendingStarts() {
  // Starts queued by these starts wait for the next frame, like any component created now.
  startsScratch_.clear();
  startsScratch_.swap(pendingStarts_);
  for (auto& r : startsScratch_) {
    Component* c = r.get();
    if (!c) continue;
    c->startQueued_ = false;
    if (c->started_) continue;
    if (!c->isActiveAndEnabled()) continue;  // queued again when it is enabled
    c->started_ = true;
    c->Start();
  }
  startsScratch_.clear();
}

void Scene::RunList(int list, void (Component::*step)()) {
  auto& l = lists_[list];
  for (std::size_t i = 0; i < l.size(); ++i) {
    Component* c = l[i];
    // enableCalled_ is true exactly while the component is enabled on an active entity, so the
    // check stays inside the component (no trip to its entity per call).
    if (c && c->started_ && c->enableCalled_) (c->*step)();
  }
}

void Scene::RunFixedUpdate() { RunList(kFixedList, &Component::FixedUpdate); }
void Scene::RunUpdate() { RunList(kUpdateList, &Component::Update); }
void Scene::RunLateUpdate() { RunList(kLateList, &Component::LateUpdate); }
void Scene::RunWillRender() { RunList(kRenderList, &Component::OnWillRenderObject); }

// ---- deferred calls ------------------------------------------------------------------------

void Scene::AddInvoke(Component* c, MessageId method, float delay, float rate) {
  const MethodInfo* m = c->GetType().FindMethod(method);
  if (!m || !m->call) {
    Log::Error("Invoke: " + c->GetType().name + " has no operation \"" + method.name() + "\" to call", c);
    return;
  }
  invokes_.push_back({Ref<Component>(c), c, method, engine_.time().time + std::max(0.0f, delay), rate});
}

void Scene::CancelInvokes(const Component* c, MessageId method) {
  for (auto& i : invokes_)
    if (i.owner == c && (!method.valid() || i.method == method)) i.cancelled = true;
}

bool Scene::HasInvoke(const Component* c, MessageId method) const {
  for (auto& i : invokes_)
    if (!i.cancelled && i.owner == c && i.target && (!method.valid() || i.method == method)) return true;
  return false;
}

void Scene::RunInvokes() {
  double now = engine_.time().time;
  for (std::size_t k = 0; k < invokes_.size(); ++k) {
    if (invokes_[k].cancelled) continue;
    if (invokes_[k].due > now) continue;
    Component* c = invokes_[k].target.get();
    if (!c) {
      invokes_[k].cancelled = true;
      continue;
    }
    const MethodInfo* m = c->GetType().FindMethod(invokes_[k].method);
    // A repeating call fires as many times as fell due in this frame, so a rate shorter than
    // a frame keeps its count instead of falling behind. By index: a call may add invokes.
    do {
      if (invokes_[k].rate < 0)
        invokes_[k].cancelled = true;
      else
        invokes_[k].due += std::max(invokes_[k].rate, 1e-4f);
      if (m && m->call) m->call(c, MessageArg{});
    } while (!invokes_[k].cancelled && invokes_[k].due <= now && invokes_[k].target);
  }
}

// ---- timed routines ------------------------------------------------------------------------

namespace {
// Resume h, and run any child it starts up to the child's first wait, as a call would.
void Drive(Routine::Handle h) {
  h.resume();
  while (!h.done() && h.promise().wait == Routine::Wait::Child && h.promise().child &&
         h.promise().frame != UINT64_MAX) {
    Routine::Handle child = h.promise().child;
    h.promise().frame = UINT64_MAX;  // marks the child as started
    Drive(child);
    if (!child.done()) return;
    child.destroy();
    h.promise().child = {};
    h.promise().wait = Routine::Wait::None;
    h.resume();
  }
}
}  // namespace

RoutineId Scene::StartRoutine(Component* c, Routine routine) {
  if (!routine.valid()) return {};
  if (!c->entity_->activeInHierarchy_) {
    Log::Error("timed routine not started: entity '" + c->entity_->name + "' is inactive", c);
    return {};
  }
  Routine::Handle h = routine.Release();
  uint64_t id = nextRoutineId_++;
  routines_.push_back({id, Ref<Component>(c), c, h});
  Drive(h);
  // Look the slot up again: the routine may have started others.
  for (auto& s : routines_)
    if (s.id == id && s.handle && s.handle.done()) {
      s.handle.destroy();
      s.handle = {};
    }
  return RoutineId{id};
}

void Scene::StopRoutine(RoutineId id) {
  for (auto& s : routines_)
    if (s.id == id.value && s.handle) s.stopped = true;
}

void Scene::StopRoutines(const Component* c) {
  for (auto& s : routines_)
    if (s.ownerKey == c && s.handle) s.stopped = true;
}

bool Scene::ResumeSlot(RoutineSlot& slot, Routine::Wait phase) {
  // The chain from the slot's routine down to the innermost child it waits on.
  Routine::Handle chain[16];
  int depth = 0;
  chain[depth++] = slot.handle;
  while (depth < 16 && chain[depth - 1].promise().wait == Routine::Wait::Child && chain[depth - 1].promise().child)
    chain[depth] = chain[depth - 1].promise().child, ++depth;
  Routine::Handle leaf = chain[depth - 1];
  auto& p = leaf.promise();
  const TimeState& t = engine_.time();
  bool ready = false;
  switch (p.wait) {
    case Routine::Wait::Scaled: ready = phase != Routine::Wait::FixedStep && t.time >= p.until; break;
    case Routine::Wait::Realtime: ready = phase != Routine::Wait::FixedStep && t.unscaledTime >= p.until; break;
    case Routine::Wait::Frame: ready = phase != Routine::Wait::FixedStep && t.frameCount > p.frame; break;
    case Routine::Wait::FixedStep: ready = phase == Routine::Wait::FixedStep && t.fixedStepCount > p.frame; break;
    case Routine::Wait::None: ready = phase != Routine::Wait::FixedStep; break;
    case Routine::Wait::Child: ready = false; break;
  }
  if (!ready) return false;
  Drive(leaf);
  // Unwind finished children: the parent carries on at once, as after a call.
  while (depth > 1 && chain[depth - 1].done()) {
    Routine::Handle parent = chain[depth - 2];
    chain[depth - 1].destroy();
    parent.promise().child = {};
    parent.promise().wait = Routine::Wait::None;
    --depth;
    Drive(parent);
  }
  return true;
}

void Scene::ResumeRoutines(Routine::Wait phase) {
  for (std::size_t i = 0; i < routines_.size(); ++i) {
    if (!routines_[i].handle) continue;
    if (routines_[i].stopped || !routines_[i].owner) {
      // Destroying the frame releases any children it still waits on.
      Routine::Handle h = routines_[i].handle;
      routines_[i].handle = {};
      for (Routine::Handle c = h; c;) {
        Routine::Handle next = c.promise().wait == Routine::Wait::Child ? c.promise().child : Routine::Handle{};
        c.destroy();
        c = next;
      }
      continue;
    }
    RoutineSlot slot = routines_[i];  // copy: resuming may start routines and grow the list
    ResumeSlot(slot, phase);
    if (slot.handle.done()) {
      slot.handle.destroy();
      routines_[i].handle = {};
    }
  }
}

}  // namespace gw
