// Contact bookkeeping: which collider pairs touch after each step, and the enter/exit callbacks
// that follow from the difference to the step before.
#include <algorithm>
#include <iterator>

#include "platform/core/Entity.h"
#include "platform/physics/Collider.h"
#include "platform/physics/PhysicsWorldImpl.h"
#include "platform/physics/Rigidbody.h"

namespace gw {

using namespace physics_detail;

namespace physics_detail {

ColliderSlot* ResolveCollider(const ObjectTag& tag, int childIndex) {
  if (tag.collider) return tag.collider;
  if (tag.body && childIndex >= 0 && childIndex < static_cast<int>(tag.body->solids.size()))
    return tag.body->solids[static_cast<std::size_t>(childIndex)];
  return nullptr;
}

}  // namespace physics_detail

namespace {

// Solids count as touching within this gap (Bullet keeps points a little before contact, and
// resting bodies hover around zero); triggers only when the shapes really overlap.
constexpr float kSolidContactGap = 0.01f;
constexpr float kTriggerContactGap = 0.0f;

bool KeyLess(uint64_t a0, uint64_t b0, uint64_t a1, uint64_t b1) { return a0 != a1 ? a0 < a1 : b0 < b1; }

PhysicsWorld::Impl::Event EventOf(const PhysicsWorld::Impl::Touch& t, bool enter) {
  PhysicsWorld::Impl::Event ev;
  ev.enter = enter;
  ev.trigger = t.trigger;
  ev.a = t.a;
  ev.b = t.b;
  ev.ca = t.ca;
  ev.cb = t.cb;
  return ev;
}

Vec3 BodyVelocityBefore(const Collider* c) {
  const ColliderSlot* s = c ? c->slot() : nullptr;
  return s && s->body ? s->body->prevVelocity : Vec3(0);
}

}  // namespace

void PhysicsWorld::Impl::GatherContacts() {
  raw.clear();
  int manifolds = dispatcher.getNumManifolds();
  for (int i = 0; i < manifolds; ++i) {
    btPersistentManifold* m = dispatcher.getManifoldByIndexInternal(i);
    int count = m->getNumContacts();
    if (count == 0) continue;
    auto* t0 = static_cast<const ObjectTag*>(m->getBody0()->getUserPointer());
    auto* t1 = static_cast<const ObjectTag*>(m->getBody1()->getUserPointer());
    if (!t0 || !t1) continue;
    bool trigger = t0->trigger || t1->trigger;
    float gap = trigger ? kTriggerContactGap : kSolidContactGap;
    for (int k = 0; k < count; ++k) {
      const btManifoldPoint& p = m->getContactPoint(k);
      if (p.getDistance() > gap) continue;
      ColliderSlot* c0 = ResolveCollider(*t0, p.m_index0);
      ColliderSlot* c1 = ResolveCollider(*t1, p.m_index1);
      if (!c0 || !c1 || c0 == c1) continue;
      RawContact rc;
      rc.point = (p.getPositionWorldOnA() + p.getPositionWorldOnB()) * 0.5f;
      rc.distance = p.getDistance();
      // Bullet's normal points from object 1 towards object 0.
      if (c0->serial < c1->serial) {
        rc.a = c0->serial;
        rc.b = c1->serial;
        rc.sa = c0;
        rc.sb = c1;
        rc.normal = p.m_normalWorldOnB;
      } else {
        rc.a = c1->serial;
        rc.b = c0->serial;
        rc.sa = c1;
        rc.sb = c0;
        rc.normal = -p.m_normalWorldOnB;
      }
      rc.seq = static_cast<uint32_t>(raw.size());
      raw.push_back(rc);
    }
  }
  // A total order, so a plain sort gives the stable result without the buffer stable_sort would
  // take every step.
  std::sort(raw.begin(), raw.end(), [](const RawContact& x, const RawContact& y) {
    if (x.a != y.a || x.b != y.b) return KeyLess(x.a, x.b, y.a, y.b);
    return x.seq < y.seq;
  });

  next.clear();
  events.clear();
  std::size_t prev = 0;
  for (std::size_t i = 0; i < raw.size();) {
    std::size_t j = i;
    while (j < raw.size() && raw[j].a == raw[i].a && raw[j].b == raw[i].b) ++j;
    uint64_t a = raw[i].a, b = raw[i].b;
    // Pairs that ended before this one, in key order.
    while (prev < touching.size() && KeyLess(touching[prev].a, touching[prev].b, a, b))
      events.push_back(EventOf(touching[prev++], false));
    bool known = prev < touching.size() && touching[prev].a == a && touching[prev].b == b;
    Touch t;
    if (known) {
      t = touching[prev];
      ++prev;
    } else {
      ColliderSlot* sa = raw[i].sa;
      ColliderSlot* sb = raw[i].sb;
      t.a = a;
      t.b = b;
      t.ca = sa->collider;
      t.cb = sb->collider;
      t.trigger = sa->key.trigger || sb->key.trigger;
      Event ev = EventOf(t, true);
      ev.pointBegin = i;
      ev.pointEnd = j;
      ev.velocityA = BodyVelocityBefore(sa->collider);
      ev.velocityB = BodyVelocityBefore(sb->collider);
      events.push_back(std::move(ev));
    }
    next.push_back(std::move(t));
    i = j;
  }
  for (; prev < touching.size(); ++prev) events.push_back(EventOf(touching[prev], false));
  touching.swap(next);
  // Exits first: something that moved from one volume into another leaves before it enters.
  // Both keep their key order; the enters wait in a list kept between steps, as
  // std::stable_partition would take a buffer from the heap every step.
  laterEnters.clear();
  std::size_t exits = 0;
  for (std::size_t i = 0; i < events.size(); ++i) {
    if (events[i].enter)
      laterEnters.push_back(std::move(events[i]));
    else if (exits++ != i)
      events[exits - 1] = std::move(events[i]);
  }
  events.resize(exits);
  events.insert(events.end(), std::make_move_iterator(laterEnters.begin()), std::make_move_iterator(laterEnters.end()));
}

void PhysicsWorld::Impl::EndContactsOf(uint64_t serial) {
  // A collider leaving the world ends its contacts now: the other side hears the exit while
  // this collider still exists, and nothing about it arrives later.
  bool any = false;
  for (std::size_t i = 0; i < touching.size();) {
    Touch& t = touching[i];
    if (t.a != serial && t.b != serial) {
      ++i;
      continue;
    }
    bool cancelledEnter = false;
    if (delivering != kNotDelivering)
      for (std::size_t k = delivering + 1; k < events.size(); ++k)
        if (events[k].enter && !events[k].cancelled && events[k].a == t.a && events[k].b == t.b) {
          events[k].cancelled = true;  // never announced, so never withdrawn either
          cancelledEnter = true;
        }
    if (!cancelledEnter && !unloading) {
      events.push_back(EventOf(t, false));
      any = true;
    }
    touching.erase(touching.begin() + static_cast<std::ptrdiff_t>(i));
  }
  if (any && delivering == kNotDelivering) Deliver();
}

void PhysicsWorld::Impl::Deliver() {
  if (delivering != kNotDelivering) return;  // the running loop picks new events up
  for (delivering = 0; delivering < events.size(); ++delivering) {
    if (events[delivering].cancelled) continue;
    Event ev = events[delivering];  // copy: callbacks may add events
    if (!ev.ca || !ev.cb) continue;  // destroyed at once by a callback: nothing stale follows
    Send(ev, true);
    if (!ev.ca || !ev.cb) continue;
    Send(ev, false);
  }
  events.clear();
  delivering = kNotDelivering;
}

void PhysicsWorld::Impl::Send(const Event& ev, bool aSide) {
  Collider* self = aSide ? ev.ca.get() : ev.cb.get();
  Collider* other = aSide ? ev.cb.get() : ev.ca.get();
  if (!self || !other) return;

  // Who hears it: the collider's entity, and the entity of the body it belongs to.
  recipients.clear();
  Entity& own = self->entity();
  Rigidbody* body = self->attachedRigidbody();
  Entity* bodyEntity = body ? &body->entity() : nullptr;
  for (Entity* e : {&own, bodyEntity == &own ? nullptr : bodyEntity}) {
    if (!e || !e->activeInHierarchy()) continue;
    for (auto& c : e->components()) recipients.emplace_back(c.get());
  }
  if (recipients.empty()) return;

  if (ev.trigger) {
    for (auto& r : recipients) {
      Component* c = r.get();
      if (!c || !ev.ca || !ev.cb) continue;
      if (ev.enter)
        c->OnTriggerEnter(*other);
      else
        c->OnTriggerExit(*other);
    }
    return;
  }

  collision.collider = other;
  collision.entity = &other->entity();
  collision.rigidbody = other->attachedRigidbody();
  collision.contacts.clear();
  collision.relativeVelocity = Vec3(0);
  if (ev.enter) {
    collision.relativeVelocity = aSide ? ev.velocityA - ev.velocityB : ev.velocityB - ev.velocityA;
    for (std::size_t i = ev.pointBegin; i < ev.pointEnd && i < raw.size(); ++i) {
      const RawContact& rc = raw[i];
      ContactPoint cp;
      cp.point = physics_detail::ToVec(rc.point);
      Vec3 n = physics_detail::ToVec(rc.normal);
      cp.normal = aSide ? n : -n;  // from the other collider towards this one
      cp.thisCollider = self;
      cp.otherCollider = other;
      cp.separation = rc.distance;
      collision.contacts.push_back(cp);
    }
  }
  // Send never nests (callbacks only queue more events), so one shared struct serves.
  for (auto& r : recipients) {
    Component* c = r.get();
    if (!c || !ev.ca || !ev.cb) continue;
    if (ev.enter)
      c->OnCollisionEnter(collision);
    else
      c->OnCollisionExit(collision);
  }
}

}  // namespace gw
