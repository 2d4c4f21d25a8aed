#include "platform/core/Entity.h"

#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/core/Scene.h"

namespace gw {

Entity::Entity(Scene& scene, std::string n) : name(std::move(n)), scene_(&scene) {
  auto t = std::make_unique<Transform>();
  t->entity_ = this;
  t->type_ = &Transform::StaticType();
  transform_ = t.get();
  typeBits_ = TypeBits(Transform::StaticType());
  // Room for a usual entity's components in the one block, so a clone's list is not grown.
  components_.reserve(kComponentRoom);
  components_.push_back(std::move(t));
}

Entity::~Entity() {
  // Components go before the entity so that their handles read null while it still exists.
  while (!components_.empty()) components_.pop_back();
}

void Entity::SetLayer(int layer) {
  if (layer < 0 || layer > 31) {
    Log::Error("layer " + std::to_string(layer) + " is outside 0 to 31", this);
    return;
  }
  if (layer_ == layer) return;
  layer_ = layer;
  if (!isTemplate_ && !building_) scene_->engine().ForEachSystem([this](EngineSystem& s) { s.OnLayerChanged(*this); });
}

void Entity::SetActive(bool active) {
  if (activeSelf_ == active) return;
  activeSelf_ = active;
  RefreshActiveInHierarchy();
}

void Entity::RefreshActiveInHierarchy() {
  Transform* p = transform_->parent();
  bool want = alive_ && !isTemplate_ && !building_ && activeSelf_ && (!p || p->entity().activeInHierarchy_);
  if (want == activeInHierarchy_) return;
  activeInHierarchy_ = want;
  scene_->OnEntityActiveChanged(*this, want);
  // Children follow; a callback above may have changed our state again, so re-read it.
  for (std::size_t i = 0; i < transform_->children().size(); ++i) transform_->children()[i]->entity().RefreshActiveInHierarchy();
}

Component* Entity::AddComponent(const TypeInfo& type) {
  if (!type.create) {
    Log::Error("cannot add component " + type.name + " (abstract type)", this);
    return nullptr;
  }
  if (&type == &Transform::StaticType()) return transform_;
  Component* c = type.create();
  c->entity_ = this;
  c->type_ = &type;
  components_.emplace_back(c);
  typeBits_ |= TypeBits(type);
  callbackBits_ |= type.callbacks;
  scene_->OnTypeBitsChanged(*this);
  scene_->OnComponentAdded(c);
  return c;
}

void Entity::SendMessage(std::string_view name, MessageArg arg, SendMessageOptions opt) const {
  SendMessage(MessageId(name), arg, opt);
}

namespace {
// Marks an entity's handlers as running for the length of one delivery. The loops below read
// the entity again after every handler, so the entity must outlive them: Scene::DestroyImmediate
// sees the mark and leaves the entity to the end of the frame.
class HandlerScope {
 public:
  explicit HandlerScope(int& depth) : depth_(depth) { ++depth_; }
  ~HandlerScope() { --depth_; }
  HandlerScope(const HandlerScope&) = delete;
  HandlerScope& operator=(const HandlerScope&) = delete;

 private:
  int& depth_;
};
}  // namespace

bool Entity::DeliverMessage(MessageId id, const MessageArg& arg) const {
  HandlerScope running(runningHandlers_);
  bool received = false;
  // By index: a handler may add components to its own entity.
  for (std::size_t i = 0; i < components_.size(); ++i) {
    Component* c = components_[i].get();
    const MethodInfo* m = c->type_->FindMethod(id);
    if (m && m->call) {
      received = true;
      m->call(c, arg);
      if (!alive_) break;
    }
  }
  return received;
}

void Entity::SendMessage(MessageId id, const MessageArg& arg, SendMessageOptions opt) const {
  if (!activeInHierarchy_) return;
  bool received = DeliverMessage(id, arg);
  if (!received && opt == SendMessageOptions::RequireReceiver)
    Log::Error("SendMessage " + id.name() + " has no receiver!", this);
}

void Entity::AppendTree(std::vector<Entity*>& out) const {
  // Depth first by recursion: no work list of its own, so the callers' kept buffers are the only
  // storage (hierarchies are a few levels deep).
  out.push_back(const_cast<Entity*>(this));
  for (const Transform* child : transform_->children()) child->entity().AppendTree(out);
}

void Entity::BroadcastMessage(std::string_view name, MessageArg arg, SendMessageOptions opt) const {
  MessageId id(name);
  std::vector<Entity*> tree;
  AppendTree(tree);
  // A handler may destroy another entity of the tree at once: hold handles, not pointers.
  std::vector<Ref<Entity>> live(tree.begin(), tree.end());
  bool any = false;
  for (const Ref<Entity>& r : live) {
    Entity* e = r.get();
    if (!e || !e->activeInHierarchy_) continue;
    any |= e->DeliverMessage(id, arg);
  }
  if (!any && opt == SendMessageOptions::RequireReceiver)
    Log::Error("BroadcastMessage " + id.name() + " has no receiver!", this);
}

}  // namespace gw
