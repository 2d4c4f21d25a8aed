#include "platform/physics/PhysicsWorld.h"

#include <algorithm>
#include <cmath>

#include "platform/core/Entity.h"
#include "platform/core/Log.h"
#include "platform/core/Scene.h"
#include "platform/core/Time.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Joint.h"
#include "platform/physics/MeshCollider.h"
#include "platform/physics/PhysicsWorldImpl.h"
#include "platform/physics/Rigidbody.h"
#include "platform/physics/WheelCollider.h"

namespace gw {

using namespace physics_detail;

namespace {

constexpr uint32_t kAllLayersMask = 0xffffffffu;

// A new record at the end of its list, numbered in the order things entered the world.
template <class Slot>
Slot* AddSlot(std::vector<std::unique_ptr<Slot>>& list, uint64_t& nextSerial) {
  auto owned = std::make_unique<Slot>();
  Slot* s = owned.get();
  s->serial = nextSerial++;
  s->index = list.size();
  list.push_back(std::move(owned));
  return s;
}

template <class Slot>
void EraseSlot(std::vector<std::unique_ptr<Slot>>& list, Slot* s) {
  std::size_t i = s->index;
  if (i + 1 != list.size()) {
    list[i] = std::move(list.back());
    list[i]->index = i;
  }
  list.pop_back();
}

// Pose of a collider's own Bullet object: the entity's position and rotation, moved by the
// shape's centre (scaled with the entity).
btTransform ColliderWorldTransform(const ColliderSlot& s) {
  const Transform& t = s.collider->transform();
  Quat rot = t.rotation();
  Vec3 center = s.key.kind == ShapeKind::Mesh ? Vec3(0) : s.key.center * s.key.scale;
  return ToBt(t.position() + rot * center, rot);
}

// Bullet damping d so that (1 - d)^dt equals our drag rule 1 / (1 + drag·dt) per step.
float DampingFor(float drag, float dt) {
  if (drag <= 0 || dt <= 0) return 0;
  return std::clamp(1.0f - std::pow(1.0f / (1.0f + drag * dt), 1.0f / dt), 0.0f, 1.0f);
}

// Bullet multiplies the two sides' friction and restitution; the square roots make two equal
// surfaces meet with their own value.
void SetSurface(btCollisionObject& o, const ShapeKey& key) {
  o.setFriction(std::sqrt(std::max(0.0f, key.friction)));
  o.setRestitution(std::sqrt(std::clamp(key.bounciness, 0.0f, 1.0f)));
}

}  // namespace

// ---- pair filter -------------------------------------------------------------------------

bool PairFilter::needBroadphaseCollision(btBroadphaseProxy* p0, btBroadphaseProxy* p1) const {
  auto* o0 = static_cast<btCollisionObject*>(p0->m_clientObject);
  auto* o1 = static_cast<btCollisionObject*>(p1->m_clientObject);
  auto* a = static_cast<const ObjectTag*>(o0->getUserPointer());
  auto* b = static_cast<const ObjectTag*>(o1->getUserPointer());
  if (!a || !b) return false;
  if (a->body && a->body == b->body) return false;
  if (!world->LayersCollide(a->layer, b->layer)) return false;
  if (a->trigger || b->trigger) return a->motion != Motion::Static || b->motion != Motion::Static;
  return a->motion == Motion::Dynamic || b->motion == Motion::Dynamic;
}

// ---- the world -----------------------------------------------------------------------------

PhysicsWorld::Impl::Impl(PhysicsWorld& o)
    : owner(o), dispatcher(&config), world(&dispatcher, &broadphase, &solver, &config) {
  filter.world = &owner;
  world.getPairCache()->setOverlapFilterCallback(&filter);
  // Static objects are few and moved on purpose; we refresh their boxes ourselves.
  world.setForceUpdateAllAabbs(false);
  world.setGravity(ToBt(owner.gravity()));
  // The contact lists with room for a busy fight from the start: grown a little at a time they
  // would take the heap in the middle of play, each time a new record number of things touch.
  raw.reserve(1024);
  touching.reserve(256);
  next.reserve(256);
  events.reserve(256);
  laterEnters.reserve(128);
  recipients.reserve(32);
  subtreeColliders.reserve(32);
  subtreeWheels.reserve(8);
  massParts.reserve(16);
  collision.contacts.reserve(32);
  removedParts.reserve(16);
  overlapScratch.reserve(256);  // a sphere cast into a swarm starts inside many of them
  layerScratch.reserve(16);
}

PhysicsWorld::Impl::~Impl() {
  for (auto& j : joints) DropJoint(*j);
  for (auto& b : bodies)
    if (b->inWorld) world.removeRigidBody(b->body.get());
  for (auto& c : colliders)
    if (c->object) world.removeCollisionObject(c->object.get());
}

PhysicsWorld::PhysicsWorld() {
  collisionMatrix_.fill(kAllLayersMask);
  impl_ = std::make_unique<Impl>(*this);
}

PhysicsWorld::~PhysicsWorld() {
  // Components that outlive the world (none should) must not reach back into it.
  for (auto& c : impl_->colliders) c->collider->slot_ = nullptr;
  for (auto& b : impl_->bodies) b->rb->slot_ = nullptr;
  for (auto& w : impl_->wheels) w->wheel->slot_ = nullptr;
  for (auto& j : impl_->joints) j->joint->slot_ = nullptr;
}

PhysicsWorld& PhysicsWorld::Get() { return Engine::Get().GetSystem<PhysicsWorld>(); }

PhysicsWorld* PhysicsWorld::Find() {
  Engine* e = Engine::TryGet();
  return e ? e->FindSystem<PhysicsWorld>() : nullptr;
}

void PhysicsWorld::SetGravity(Vec3 g) {
  gravity_ = g;
  impl_->world.setGravity(ToBt(g));
  for (auto& b : impl_->bodies)
    if (!b->useGravity) b->body->setGravity(btVector3(0, 0, 0));
}

void PhysicsWorld::SetLayersCollide(int a, int b, bool collide) {
  a &= 31;
  b &= 31;
  uint32_t ba = 1u << b, ab = 1u << a;
  uint32_t before = collisionMatrix_[a];
  collisionMatrix_[a] = collide ? (collisionMatrix_[a] | ba) : (collisionMatrix_[a] & ~ba);
  collisionMatrix_[b] = collide ? (collisionMatrix_[b] | ab) : (collisionMatrix_[b] & ~ab);
  if (before == collisionMatrix_[a]) return;
  impl_->ReaddAll();
}

void PhysicsWorld::ResetSettings() {
  std::array<uint32_t, 32> all;
  all.fill(kAllLayersMask);
  bool matrixChanged = all != collisionMatrix_;
  collisionMatrix_ = all;
  SetGravity(Vec3(0, -9.81f, 0));
  if (matrixChanged) impl_->ReaddAll();
}

void PhysicsWorld::OnSceneUnloading() {
  // Everything is about to go: contacts end without callbacks into a scene being torn down.
  impl_->unloading = true;
}

void PhysicsWorld::OnSceneLoaded() {
  // A scene without a "physics" block plays with the defaults, not the previous scene's.
  if (!settingsFromScene_) ResetSettings();
  settingsFromScene_ = false;
  impl_->unloading = false;
  // Room in the world's lists for what the level adds in play, beside what it loaded with.
  impl_->colliders.reserve(impl_->colliders.size() + Impl::kCollidersAddedRoom);
  impl_->bodies.reserve(impl_->bodies.size() + Impl::kBodiesAddedRoom);
}

void PhysicsWorld::Impl::Readd(btCollisionObject* o, bool isBody) {
  if (isBody) {
    auto* rb = static_cast<btRigidBody*>(o);
    world.removeRigidBody(rb);
    world.addRigidBody(rb, 1, -1);
  } else {
    world.removeCollisionObject(o);
    world.addCollisionObject(o, 1, -1);
  }
}

// Pairs are filtered when the broadphase first sees them: putting everything back in lets a
// changed layer matrix decide at once.
void PhysicsWorld::Impl::ReaddAll() {
  for (auto& c : colliders)
    if (c->object) Readd(c->object.get(), false);
  for (auto& b : bodies)
    if (b->inWorld) Readd(b->body.get(), true);
}

int PhysicsWorld::colliderCount() const { return static_cast<int>(impl_->colliders.size()); }
int PhysicsWorld::bodyCount() const { return static_cast<int>(impl_->bodies.size()); }
int PhysicsWorld::touchingPairCount() const { return static_cast<int>(impl_->touching.size()); }

// ---- structure -----------------------------------------------------------------------------

BodySlot* PhysicsWorld::Impl::FindBodyFor(const Component& c) const {
  for (Transform* t = &c.transform(); t; t = t->parent())
    if (Rigidbody* rb = t->entity().GetComponent<Rigidbody>())
      if (rb->slot_) return rb->slot_;
  return nullptr;
}

void PhysicsWorld::AddCollider(Collider& c) {
  if (c.slot_) return;
  ColliderSlot* s = AddSlot(impl_->colliders, impl_->nextSerial);
  s->collider = &c;
  c.slot_ = s;
  s->key = ReadShapeKey(c);
  impl_->Attach(*s, impl_->FindBodyFor(c));
}

void PhysicsWorld::RemoveCollider(Collider& c) {
  ColliderSlot* s = c.slot_;
  if (!s) return;
  impl_->EndContactsOf(s->serial);
  impl_->Detach(*s);
  c.slot_ = nullptr;
  EraseSlot(impl_->colliders, s);
}

void PhysicsWorld::ForgetCollider(Collider& c) {
  ColliderSlot* s = c.slot_;
  if (!s) return;
  Impl& m = *impl_;
  m.touching.erase(std::remove_if(m.touching.begin(), m.touching.end(),
                                  [&](const Impl::Touch& t) { return t.a == s->serial || t.b == s->serial; }),
                   m.touching.end());
  if (BodySlot* b = s->body) {
    auto drop = [&](CacheVector<ColliderSlot*>& v) { v.erase(std::remove(v.begin(), v.end(), s), v.end()); };
    drop(b->solids);
    drop(b->triggers);
    // The compound points at this shape: take the body out until it is rebuilt.
    if (b->inWorld) m.world.removeRigidBody(b->body.get());
    b->inWorld = false;
    b->body->setCollisionShape(&m.emptyShape);
    b->compound.reset();
    b->shapeDirty = true;
    m.structureDirty = true;
  }
  m.DestroyObject(*s);
  c.slot_ = nullptr;
  EraseSlot(m.colliders, s);
}

void PhysicsWorld::ForgetBody(Rigidbody& rb) {
  BodySlot* b = rb.slot_;
  if (!b) return;
  Impl& m = *impl_;
  for (auto& j : m.joints)
    if (j->a == b || j->b == b) {
      m.DropJoint(*j);
      j->dirty = true;
    }
  if (b->inWorld) m.world.removeRigidBody(b->body.get());
  b->body->setCollisionShape(&m.emptyShape);
  b->compound.reset();
  for (ColliderSlot* s : b->solids) {
    s->body = nullptr;
    s->child = -1;
  }
  for (ColliderSlot* s : b->triggers) {
    m.DestroyObject(*s);
    s->body = nullptr;
  }
  for (WheelCollider* w : b->wheels)
    if (w->slot_) w->slot_->body = nullptr;
  rb.slot_ = nullptr;
  EraseSlot(m.bodies, b);
  // Colliders left without a body stay out of the world until something re-adds them.
}

void PhysicsWorld::ColliderShapeChanged(Collider& c) {
  ColliderSlot* s = c.slot_;
  if (!s) return;
  BodySlot* body = s->body;
  impl_->Detach(*s);
  s->key = ReadShapeKey(c);
  impl_->Attach(*s, body);
  impl_->Flush();
}

void PhysicsWorld::Impl::Attach(ColliderSlot& s, BodySlot* body) {
  s.body = body;
  s.child = -1;
  bool mesh = s.key.kind == ShapeKind::Mesh;
  if (body && mesh && !s.meshUnderBodyReported) {
    s.meshUnderBodyReported = true;
    Log::Error("a mesh collider is static level geometry; it does not move with the rigid body above it",
               &s.collider->entity());
  }
  if (body && !mesh && !s.key.trigger) {
    body->solids.push_back(&s);
    body->shapeDirty = true;
    structureDirty = true;
    return;
  }
  if (body && !mesh) body->triggers.push_back(&s);
  if (mesh) s.body = nullptr;
  BuildObject(s);
}

void PhysicsWorld::Impl::Detach(ColliderSlot& s) {
  if (BodySlot* b = s.body) {
    auto drop = [&](CacheVector<ColliderSlot*>& v) {
      auto it = std::find(v.begin(), v.end(), &s);
      if (it == v.end()) return false;
      v.erase(it);
      return true;
    };
    if (drop(b->solids)) {
      // The compound still points at this shape until the body is rebuilt: rebuild now.
      RebuildBody(*b);
    }
    drop(b->triggers);
  }
  DestroyObject(s);
  s.shape.reset();
  s.meshArray.reset();
  s.body = nullptr;
  s.child = -1;
}

void PhysicsWorld::Impl::BuildObject(ColliderSlot& s) {
  DestroyObject(s);
  s.shape = MakeShape(s, nullptr);
  if (!s.shape) return;  // a mesh with no triangles: nothing to collide with
  auto obj = std::make_unique<btCollisionObject>();
  obj->setCollisionShape(s.shape.get());
  s.tag = ObjectTag{};
  s.tag.body = s.body;
  s.tag.collider = &s;
  s.tag.layer = s.collider->entity().layer();
  s.tag.motion = s.body ? s.body->tag.motion : Motion::Static;
  s.tag.trigger = s.key.trigger;
  obj->setUserPointer(&s.tag);
  int flags = s.body ? btCollisionObject::CF_KINEMATIC_OBJECT : btCollisionObject::CF_STATIC_OBJECT;
  if (s.key.trigger) flags |= btCollisionObject::CF_NO_CONTACT_RESPONSE;
  obj->setCollisionFlags(flags);
  // Static solids sleep like Bullet's static bodies, so resting bodies cost nothing; triggers
  // stay awake so something resting inside one keeps being seen there.
  obj->forceActivationState(s.key.trigger ? DISABLE_DEACTIVATION : ISLAND_SLEEPING);
  SetSurface(*obj, s.key);
  obj->setWorldTransform(ColliderWorldTransform(s));
  world.addCollisionObject(obj.get(), 1, -1);
  s.poseVersion = s.collider->transform().poseVersion();
  s.object = std::move(obj);
}

void PhysicsWorld::Impl::DestroyObject(ColliderSlot& s) {
  if (!s.object) return;
  world.removeCollisionObject(s.object.get());
  s.object.reset();
}

void PhysicsWorld::AddBody(Rigidbody& rb) {
  if (rb.slot_) return;
  BodySlot* b = AddSlot(impl_->bodies, impl_->nextSerial);
  b->rb = &rb;
  btRigidBody::btRigidBodyConstructionInfo info(rb.mass, nullptr, &impl_->emptyShape);
  b->body = std::make_unique<btRigidBody>(info);
  b->body->setUserPointer(&b->tag);
  b->tag.body = b;
  b->tag.motion = rb.isKinematic ? Motion::Kinematic : Motion::Dynamic;
  b->tag.layer = rb.entity().layer();
  rb.slot_ = b;
  impl_->ReattachSubtree(rb.entity());
  impl_->RebuildBody(*b);
  b->body->setLinearVelocity(ToBt(rb.velocity_));
  b->body->setAngularVelocity(ToBt(rb.angularVelocity_));
}

void PhysicsWorld::RemoveBody(Rigidbody& rb) {
  BodySlot* b = rb.slot_;
  if (!b) return;
  rb.velocity_ = Vec3(0);
  rb.angularVelocity_ = Vec3(0);
  for (auto& j : impl_->joints)
    if (j->a == b || j->b == b) {
      impl_->DropJoint(*j);
      j->dirty = true;
      impl_->structureDirty = true;
    }
  if (b->inWorld) impl_->world.removeRigidBody(b->body.get());
  b->inWorld = false;
  rb.slot_ = nullptr;
  // Its colliders and wheels go to the next body above, or become static. The compound goes
  // first: it points at the shapes the colliders are about to replace.
  b->body->setCollisionShape(&impl_->emptyShape);
  b->compound.reset();
  std::vector<ColliderSlot*>& parts = impl_->removedParts;  // kept: enemies lose bodies in play
  parts.assign(b->solids.begin(), b->solids.end());
  parts.insert(parts.end(), b->triggers.begin(), b->triggers.end());
  b->solids.clear();
  b->triggers.clear();
  for (ColliderSlot* s : parts) {
    impl_->DestroyObject(*s);
    s->body = nullptr;
    s->child = -1;
    impl_->Attach(*s, impl_->FindBodyFor(*s->collider));
  }
  for (WheelCollider* w : b->wheels)
    if (WheelSlot* ws = w->slot_) {
      ws->body = impl_->FindBodyFor(*w);
      if (ws->body) ws->body->wheels.push_back(w);
    }
  b->wheels.clear();
  EraseSlot(impl_->bodies, b);
  impl_->Flush();
}

void PhysicsWorld::Impl::ReattachSubtree(Entity& root) {
  // Kept lists: an enemy adds its body on waking, in the middle of play.
  std::vector<Collider*>& cs = subtreeColliders;
  cs.clear();
  root.GetComponentsInChildren<Collider>(cs);
  for (Collider* c : cs) {
    ColliderSlot* s = c->slot_;
    if (!s) continue;
    BodySlot* want = FindBodyFor(*c);
    if (want == s->body) continue;
    Detach(*s);
    s->key = ReadShapeKey(*c);
    Attach(*s, want);
  }
  std::vector<WheelCollider*>& ws = subtreeWheels;
  ws.clear();
  root.GetComponentsInChildren<WheelCollider>(ws);
  for (WheelCollider* w : ws) {
    WheelSlot* s = w->slot_;
    if (!s) continue;
    BodySlot* want = FindBodyFor(*w);
    if (want == s->body) continue;
    if (s->body) {
      auto& v = s->body->wheels;
      v.erase(std::remove(v.begin(), v.end(), w), v.end());
    }
    s->body = want;
    if (want) want->wheels.push_back(w);
  }
}

void PhysicsWorld::Impl::RebuildBody(BodySlot& b) {
  Rigidbody& rb = *b.rb;
  btRigidBody& body = *b.body;
  if (b.inWorld) world.removeRigidBody(&body);
  b.inWorld = false;

  const Transform& t = rb.transform();
  Vec3 bodyPos = t.position();
  Quat bodyRot = t.rotation();
  Quat inv = glm::conjugate(bodyRot);

  // Shapes and their share of the mass.
  std::vector<MassPart>& parts = massParts;
  parts.assign(b.solids.size(), MassPart{});
  float totalVolume = 0;
  Vec3 weighted(0);
  for (std::size_t i = 0; i < b.solids.size(); ++i) {
    ColliderSlot& s = *b.solids[i];
    s.child = static_cast<int>(i);
    s.key = ReadShapeKey(*s.collider);
    s.shape = MakeShape(s, &parts[i]);
    const Transform& ct = s.collider->transform();
    s.relPos = inv * (ct.position() - bodyPos);
    s.relRot = glm::normalize(inv * ct.rotation());
    parts[i].rotation = s.relRot;
    parts[i].center = s.relPos + s.relRot * (s.key.center * s.key.scale);
    totalVolume += parts[i].volume;
    weighted += parts[i].center * parts[i].volume;
  }
  b.autoCom = totalVolume > 0 ? weighted / totalVolume : Vec3(0);
  b.com = rb.centerOfMassSet_ ? rb.centerOfMass_ : b.autoCom;

  // Inertia about the automatic centre, principal axes taken as the entity's (products of
  // inertia are dropped: colliders of a car or a crate are laid out along its axes).
  Vec3 inertia(0);
  float mass = std::max(rb.mass, 1e-6f);
  for (const MassPart& p : parts) {
    float m = totalVolume > 0 ? mass * p.volume / totalVolume : 0;
    glm::mat3 r = glm::mat3_cast(p.rotation);
    glm::mat3 local = r * glm::mat3(glm::vec3(p.unitInertia.x, 0, 0), glm::vec3(0, p.unitInertia.y, 0),
                                    glm::vec3(0, 0, p.unitInertia.z)) *
                      glm::transpose(r);
    Vec3 d = p.center - b.autoCom;
    inertia += m * Vec3(local[0][0], local[1][1], local[2][2]) +
               m * Vec3(d.y * d.y + d.z * d.z, d.x * d.x + d.z * d.z, d.x * d.x + d.y * d.y);
  }
  if (parts.empty()) inertia = Vec3(0.1f * mass);
  b.inertia = glm::max(inertia, Vec3(1e-6f));

  auto compound = std::make_unique<btCompoundShape>(true, static_cast<int>(b.solids.size()));
  for (std::size_t i = 0; i < b.solids.size(); ++i) {
    ColliderSlot& s = *b.solids[i];
    compound->addChildShape(ToBt(parts[i].center - b.com, s.relRot), s.shape.get());
  }
  body.setCollisionShape(b.solids.empty() ? static_cast<btCollisionShape*>(&emptyShape) : compound.get());
  b.compound = std::move(compound);
  if (!b.solids.empty()) SetSurface(body, b.solids.front()->key);

  // Settings: forget what was applied so everything is set again on the rebuilt body.
  b.mass = -1;
  b.constraints = -1;
  b.sleepThreshold = -1;
  b.drag = b.angularDrag = -1;
  b.isKinematic = rb.isKinematic;
  b.tag.motion = rb.isKinematic ? Motion::Kinematic : Motion::Dynamic;
  b.tag.layer = rb.entity().layer();
  for (ColliderSlot* trig : b.triggers)
    if (trig->object && trig->tag.motion != b.tag.motion) {
      trig->tag.motion = b.tag.motion;  // the pair filter reads it when the pair is made
      Readd(trig->object.get(), false);
    }
  if (rb.isKinematic) {
    body.setCollisionFlags((body.getCollisionFlags() | btCollisionObject::CF_KINEMATIC_OBJECT) &
                           ~btCollisionObject::CF_STATIC_OBJECT);
    body.setMassProps(0, btVector3(0, 0, 0));
    body.forceActivationState(DISABLE_DEACTIVATION);
  } else {
    body.setCollisionFlags(body.getCollisionFlags() & ~btCollisionObject::CF_KINEMATIC_OBJECT);
    if (body.getActivationState() == DISABLE_DEACTIVATION) body.forceActivationState(ACTIVE_TAG);
  }
  ApplyBodySettings(b, Engine::Get().time().fixedDeltaTime);

  btTransform pose = ToBt(bodyPos + bodyRot * b.com, bodyRot);
  body.setWorldTransform(pose);
  body.setInterpolationWorldTransform(pose);
  b.kinematicPos = bodyPos;
  b.kinematicRot = bodyRot;

  // Fast movers sweep a sphere so they do not pass through thin walls in one step.
  if (!rb.isKinematic && !b.solids.empty()) {
    btVector3 lo, hi;
    b.compound->getAabb(btTransform::getIdentity(), lo, hi);
    btVector3 half = (hi - lo) * 0.5f;
    float smallest = std::max(0.01f, std::min({half.x(), half.y(), half.z()}));
    body.setCcdMotionThreshold(smallest);
    body.setCcdSweptSphereRadius(smallest * 0.6f);
  } else {
    body.setCcdMotionThreshold(0);
  }

  world.addRigidBody(&body, 1, -1);
  b.inWorld = true;
  if (!rb.useGravity) body.setGravity(btVector3(0, 0, 0));
  b.poseVersion = t.poseVersion();
  b.shapeDirty = false;
  for (auto& j : joints)
    if (j->a == &b || j->b == &b || (j->joint->connectedBody.get() == &rb)) {
      DropJoint(*j);
      j->dirty = true;
      structureDirty = true;
    }
}

void PhysicsWorld::Impl::ApplyBodySettings(BodySlot& b, float dt) {
  Rigidbody& rb = *b.rb;
  btRigidBody& body = *b.body;
  if (rb.isKinematic != b.isKinematic) {
    // Kinematic and simulated bodies live in different lists of Bullet's world.
    RebuildBody(b);
    return;
  }
  if (!rb.isKinematic && rb.mass != b.mass) {
    float mass = std::max(rb.mass, 1e-6f);
    float ratio = b.mass > 0 ? mass / std::max(b.mass, 1e-6f) : 1.0f;
    if (b.mass > 0) b.inertia *= ratio;
    body.setMassProps(mass, ToBt(b.inertia));
    body.updateInertiaTensor();
    b.mass = rb.mass;
  }
  if (rb.drag != b.drag || rb.angularDrag != b.angularDrag || dt != b.dampingDt) {
    body.setDamping(DampingFor(rb.drag, dt), DampingFor(rb.angularDrag, dt));
    b.drag = rb.drag;
    b.angularDrag = rb.angularDrag;
    b.dampingDt = dt;
  }
  if (rb.useGravity != b.useGravity) {
    b.useGravity = rb.useGravity;
    if (rb.useGravity) {
      body.setFlags(body.getFlags() & ~BT_DISABLE_WORLD_GRAVITY);
      body.setGravity(world.getGravity());
    } else {
      body.setFlags(body.getFlags() | BT_DISABLE_WORLD_GRAVITY);
      body.setGravity(btVector3(0, 0, 0));
    }
  }
  int constraints = rb.constraints | (rb.freezeRotation ? RigidbodyConstraints::FreezeRotation : 0);
  if (constraints != b.constraints) {
    auto free = [&](int bit) { return (constraints & bit) ? 0.0f : 1.0f; };
    body.setLinearFactor(btVector3(free(RigidbodyConstraints::FreezePositionX),
                                   free(RigidbodyConstraints::FreezePositionY),
                                   free(RigidbodyConstraints::FreezePositionZ)));
    body.setAngularFactor(btVector3(free(RigidbodyConstraints::FreezeRotationX),
                                    free(RigidbodyConstraints::FreezeRotationY),
                                    free(RigidbodyConstraints::FreezeRotationZ)));
    // Bullet's factors scale changes of velocity; a frozen axis also stops what it had.
    body.setLinearVelocity(body.getLinearVelocity() * body.getLinearFactor());
    body.setAngularVelocity(body.getAngularVelocity() * body.getAngularFactor());
    b.constraints = constraints;
  }
  if (!rb.isKinematic && rb.sleepThreshold != b.sleepThreshold) {
    if (rb.sleepThreshold <= 0) {
      body.forceActivationState(DISABLE_DEACTIVATION);
    } else {
      if (body.getActivationState() == DISABLE_DEACTIVATION) body.forceActivationState(ACTIVE_TAG);
      body.setSleepingThresholds(rb.sleepThreshold, rb.sleepThreshold);
    }
    b.sleepThreshold = rb.sleepThreshold;
  }
}

void PhysicsWorld::SyncBodySettings(Rigidbody& rb) {
  if (BodySlot* b = rb.slot_) {
    if (b->shapeDirty) impl_->RebuildBody(*b);
    impl_->ApplyBodySettings(*b, Engine::Get().time().fixedDeltaTime);
  }
}

// ---- wheels and joints ---------------------------------------------------------------------

void PhysicsWorld::AddWheel(WheelCollider& w) {
  if (w.slot_) return;
  WheelSlot* s = AddSlot(impl_->wheels, impl_->nextSerial);
  s->wheel = &w;
  w.slot_ = s;
  s->body = impl_->FindBodyFor(w);
  if (s->body) s->body->wheels.push_back(&w);
}

void PhysicsWorld::RemoveWheel(WheelCollider& w) {
  WheelSlot* s = w.slot_;
  if (!s) return;
  if (s->body) {
    auto& v = s->body->wheels;
    v.erase(std::remove(v.begin(), v.end(), &w), v.end());
  }
  w.slot_ = nullptr;
  EraseSlot(impl_->wheels, s);
}

void PhysicsWorld::AddJoint(Joint& j) {
  if (j.slot_) return;
  JointSlot* s = AddSlot(impl_->joints, impl_->nextSerial);
  s->joint = &j;
  j.slot_ = s;
  impl_->structureDirty = true;  // built before the next step or query, once its fields are set
}

void PhysicsWorld::RemoveJoint(Joint& j) {
  JointSlot* s = j.slot_;
  if (!s) return;
  impl_->DropJoint(*s);
  j.slot_ = nullptr;
  EraseSlot(impl_->joints, s);
}

void PhysicsWorld::Impl::DropJoint(JointSlot& j) {
  if (j.constraint) world.removeConstraint(j.constraint.get());
  j.constraint.reset();
  j.a = j.b = nullptr;
}

namespace {
JointKey ReadJointKey(const Joint& j) {
  JointKey k;
  k.type = static_cast<int>(j.type);
  k.anchor = j.anchor;
  k.axis = j.axis;
  k.connectedAnchor = j.connectedAnchor;
  k.autoConfigure = j.autoConfigureConnectedAnchor;
  k.useLimits = j.useLimits;
  k.minAngle = j.minAngle;
  k.maxAngle = j.maxAngle;
  k.enableCollision = j.enableCollision;
  k.connected = j.connectedBody.get();
  return k;
}
}  // namespace

void PhysicsWorld::Impl::BuildJoint(JointSlot& js) {
  DropJoint(js);
  js.dirty = false;
  Joint& j = *js.joint;
  JointKey before = js.key;
  before.connectedAnchor = j.connectedAnchor;  // our own write below is no edit
  JointKey now = ReadJointKey(j);
  if (!(now == before)) js.anchorConfigured = false;
  Rigidbody* own = j.GetComponent<Rigidbody>();
  BodySlot* a = own ? own->slot_ : nullptr;
  if (!a) return;  // a joint needs a body on its own entity
  Rigidbody* other = j.connectedBody.get();
  BodySlot* b = other ? other->slot_ : nullptr;
  if (other && !b) return;  // the connected body is out of the world for now
  // The body it was tied to is gone: let go, rather than hang on to a point in space.
  if (!other && js.key.connected) return;
  const Transform& ta = own->transform();
  Vec3 worldAnchor = ta.TransformPoint(j.anchor);
  Vec3 worldAxis = glm::normalize(ta.TransformDirection(j.axis));
  if (j.autoConfigureConnectedAnchor && !js.anchorConfigured) {
    j.connectedAnchor = b ? other->transform().InverseTransformPoint(worldAnchor) : worldAnchor;
    js.anchorConfigured = true;
  }
  js.key = ReadJointKey(j);
  // Frames from the entities (the bodies follow them at the next sync): the body frame is the
  // entity's rotation about the centre of mass.
  auto local = [](const BodySlot& body, Vec3 world) {
    const Transform& t = body.rb->transform();
    return ToBt(glm::conjugate(t.rotation()) * (world - t.position()) - body.com);
  };
  auto localDir = [](const BodySlot& body, Vec3 dir) {
    return ToBt(glm::conjugate(body.rb->transform().rotation()) * dir);
  };
  btVector3 pivotA = local(*a, worldAnchor);
  btVector3 axisA = localDir(*a, worldAxis);
  std::unique_ptr<btTypedConstraint> c;
  btVector3 pivotB = ToBt(j.connectedAnchor);  // world frame without a connected body
  if (b) {
    pivotB = local(*b, other->transform().TransformPoint(j.connectedAnchor));
    btVector3 axisB = localDir(*b, worldAxis);
    if (j.type == JointType::Hinge)
      c = std::make_unique<btHingeConstraint>(*a->body, *b->body, pivotA, pivotB, axisA, axisB);
    else
      c = std::make_unique<btPoint2PointConstraint>(*a->body, *b->body, pivotA, pivotB);
  } else {
    if (j.type == JointType::Hinge)
      c = std::make_unique<btHingeConstraint>(*a->body, pivotA, axisA);
    else
      c = std::make_unique<btPoint2PointConstraint>(*a->body, pivotA);
  }
  if (j.type == JointType::Hinge && j.useLimits)
    static_cast<btHingeConstraint*>(c.get())->setLimit(j.minAngle * math::kDeg2Rad, j.maxAngle * math::kDeg2Rad);
  // Bullet corrects a joint's drift by a fifth of it per step by default; at 50 Hz a swinging
  // trailer or pendulum then stretches by tens of centimetres. Correct most of it each step
  // (and ProjectJoints takes the rest out of the positions).
  c->setParam(BT_CONSTRAINT_ERP, 0.8f, -1);
  world.addConstraint(c.get(), !j.enableCollision);
  js.pivotA = pivotA;
  js.pivotB = pivotB;
  js.a = a;
  js.b = b;
  js.constraint = std::move(c);
}

namespace {
// The connected body entered or left the world since the constraint was built (or, with none
// built, the joint can now be built: it has no connected body, or that body is in the world).
bool ConnectionChanged(const JointSlot& j) {
  Rigidbody* other = j.joint->connectedBody.get();
  BodySlot* want = other ? other->slot() : nullptr;
  return j.constraint ? want != j.b : (!other || want);
}
}  // namespace

void PhysicsWorld::Impl::Flush() {
  if (!structureDirty) return;
  structureDirty = false;
  for (auto& b : bodies)
    if (b->shapeDirty) RebuildBody(*b);
  for (auto& j : joints) {
    if (ConnectionChanged(*j)) j->dirty = true;
    if (j->dirty) BuildJoint(*j);
  }
  structureDirty = false;
}

// ---- stepping ------------------------------------------------------------------------------

void PhysicsWorld::Impl::Sync(bool forStep, float dt) {
  SyncJoints();
  SyncColliders();
  SyncBodies(forStep, dt);
}

void PhysicsWorld::Impl::SyncJoints() {
  // Joints watch their fields and their connected body (it may have entered or left the world).
  for (auto& j : joints) {
    if (ConnectionChanged(*j) || !(ReadJointKey(*j->joint) == j->key)) {
      j->dirty = true;
      structureDirty = true;
    }
  }
  Flush();
}

void PhysicsWorld::Impl::SyncColliders() {
  // Colliders with their own Bullet object: edits of their fields and moves of their entity.
  for (std::size_t i = 0; i < colliders.size(); ++i) {
    ColliderSlot& s = *colliders[i];
    if (s.child >= 0) continue;  // part of a body's compound, handled with the body
    const Transform& t = s.collider->transform();
    uint32_t version = t.poseVersion();
    ShapeKey k = ReadShapeKey(*s.collider);
    if (!(k == s.key)) {
      BodySlot* body = s.body;
      Detach(s);
      s.key = k;
      Attach(s, body ? body : FindBodyFor(*s.collider));
      continue;
    }
    if (!s.object) continue;
    if (s.tag.layer != s.collider->entity().layer()) {
      s.tag.layer = s.collider->entity().layer();
      Readd(s.object.get(), false);
    }
    if (version != s.poseVersion) {
      // A static collider whose entity moved may have been put under a body.
      if (!s.body && !s.key.trigger && s.key.kind != ShapeKind::Mesh) {
        if (BodySlot* body = FindBodyFor(*s.collider)) {
          Detach(s);
          Attach(s, body);
          continue;
        }
      }
      s.object->setWorldTransform(ColliderWorldTransform(s));
      world.updateSingleAabb(s.object.get());
      s.poseVersion = version;
    }
  }
}

void PhysicsWorld::Impl::SyncBodies(bool forStep, float dt) {
  // Bodies: their settings, their solid colliders' edits and offsets, and moves made by code.
  for (std::size_t i = 0; i < bodies.size(); ++i) {
    BodySlot& b = *bodies[i];
    Rigidbody& rb = *b.rb;
    ApplyBodySettings(b, dt);
    // Solid colliders: field edits, and child entities moved relative to the body.
    const Transform& t = rb.transform();
    Vec3 bodyPos = t.position();
    Quat bodyRot = t.rotation();
    Quat inv = glm::conjugate(bodyRot);
    bool rebuild = false;
    for (ColliderSlot* s : b.solids) {
      ShapeKey k = ReadShapeKey(*s->collider);
      if (!(k == s->key)) {
        rebuild = true;
        break;
      }
      const Transform& ct = s->collider->transform();
      if (&ct == &t) continue;
      Vec3 relPos = inv * (ct.position() - bodyPos);
      Quat relRot = inv * ct.rotation();
      if (glm::length(relPos - s->relPos) > 1e-4f ||
          std::min(glm::length(relRot - s->relRot), glm::length(relRot + s->relRot)) > 1e-4f) {
        rebuild = true;
        break;
      }
    }
    if (rebuild) RebuildBody(b);
    if (b.tag.layer != rb.entity().layer()) {
      b.tag.layer = rb.entity().layer();
      Readd(b.body.get(), true);
    }

    btRigidBody& body = *b.body;
    uint32_t version = t.poseVersion();
    if (b.isKinematic) {
      Vec3 pos = b.hasMovePosition ? b.movePosition : bodyPos;
      Quat rot = b.hasMoveRotation ? b.moveRotation : bodyRot;
      if (forStep || version != b.poseVersion || b.hasMovePosition || b.hasMoveRotation) {
        body.setWorldTransform(ToBt(pos + rot * b.com, rot));
        world.updateSingleAabb(&body);
      }
      if (forStep) {
        // Kinematic bodies glide from where the last step left them, so what they push feels
        // their speed: Bullet works the velocity out from these two poses.
        body.setInterpolationWorldTransform(ToBt(b.kinematicPos + b.kinematicRot * b.com, b.kinematicRot));
        b.kinematicPos = pos;
        b.kinematicRot = rot;
        if (b.hasMovePosition || b.hasMoveRotation) {
          b.hasMovePosition = b.hasMoveRotation = false;
          rb.transform().SetPositionAndRotation(pos, rot);
          version = rb.transform().poseVersion();
        }
      }
      b.poseVersion = version;
    } else if (version != b.poseVersion || b.hasMovePosition || b.hasMoveRotation) {
      // Code moved the entity (or asked for a move): the body goes there, keeping its speed.
      Vec3 pos = b.hasMovePosition ? b.movePosition : bodyPos;
      Quat rot = b.hasMoveRotation ? b.moveRotation : bodyRot;
      if (b.hasMovePosition || b.hasMoveRotation) {
        b.hasMovePosition = b.hasMoveRotation = false;
        rb.transform().SetPositionAndRotation(pos, rot);
      }
      btTransform pose = ToBt(pos + rot * b.com, rot);
      body.setWorldTransform(pose);
      body.setInterpolationWorldTransform(pose);
      world.updateSingleAabb(&body);
      body.activate(true);
      b.poseVersion = rb.transform().poseVersion();
    }
  }
}

void PhysicsWorld::Impl::ProjectJoints() {
  // A velocity-level joint leaves its anchors apart by what one step's motion opened; put
  // them back together, moving each body by its share of the inverse mass.
  for (auto& jp : joints) {
    JointSlot& j = *jp;
    if (!j.constraint || !j.a) continue;
    btRigidBody& a = *j.a->body;
    btRigidBody* b = j.b ? j.b->body.get() : nullptr;
    btVector3 onA = a.getWorldTransform() * j.pivotA;
    btVector3 onB = b ? b->getWorldTransform() * j.pivotB : j.pivotB;
    btVector3 gap = onB - onA;
    if (gap.length2() < 1e-8f) continue;
    float wa = a.getInvMass(), wb = b ? b->getInvMass() : 0.0f;
    if (wa + wb <= 0) continue;
    a.getWorldTransform().setOrigin(a.getWorldTransform().getOrigin() + gap * (wa / (wa + wb)));
    if (b) b->getWorldTransform().setOrigin(b->getWorldTransform().getOrigin() - gap * (wb / (wa + wb)));
  }
}

void PhysicsWorld::Impl::WriteBack() {
  for (auto& bp : bodies) {
    BodySlot& b = *bp;
    if (b.isKinematic || !b.inWorld || !b.body->isActive()) continue;
    const btTransform& pose = b.body->getWorldTransform();
    Quat rot = glm::normalize(ToQuat(pose.getRotation()));
    Vec3 pos = ToVec(pose.getOrigin()) - rot * b.com;
    Transform& t = b.rb->transform();
    t.SetPositionAndRotation(pos, rot);
    b.poseVersion = t.poseVersion();
  }
}

void PhysicsWorld::OnFixedStep() { Step(Engine::Get().time().fixedDeltaTime); }

void PhysicsWorld::Step(float dt) {
  Impl& m = *impl_;
  if (dt <= 0) return;
  m.Sync(true, dt);
  m.syncedFrame = Engine::Get().time().frameCount;
  for (auto& b : m.bodies) b->prevVelocity = ToVec(b->body->getLinearVelocity());
  m.RunVehicles(dt);
  // One Bullet tick per fixed step: the wheels sub-step themselves, everything else is stiff
  // enough at 50 Hz.
  m.world.stepSimulation(dt, 0, dt);
  m.ProjectJoints();
  m.WriteBack();
  m.AfterVehicles();
  ++stepCount_;
  m.GatherContacts();
  m.Deliver();
}

void PhysicsWorld::SyncTransforms() {
  impl_->Sync(false, Engine::Get().time().fixedDeltaTime);
  impl_->syncedFrame = Engine::Get().time().frameCount;
}

void PhysicsWorld::OnLayerChanged(Entity& entity) {
  // Applied at once: the next query and the next step already use the new layer.
  std::vector<Collider*>& cs = impl_->layerScratch;
  cs.clear();
  entity.GetComponents<Collider>(cs);
  for (Collider* c : cs)
    if (ColliderSlot* s = c->slot_)
      if (s->object && s->tag.layer != entity.layer()) {
        s->tag.layer = entity.layer();
        impl_->Readd(s->object.get(), false);
      }
  if (Rigidbody* rb = entity.GetComponent<Rigidbody>())
    if (BodySlot* b = rb->slot_)
      if (b->inWorld && b->tag.layer != entity.layer()) {
        b->tag.layer = entity.layer();
        impl_->Readd(b->body.get(), true);
      }
}

}  // namespace gw
