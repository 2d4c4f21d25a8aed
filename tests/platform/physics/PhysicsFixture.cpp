/*
 * Builds small physics scenes for tests and reads back the contacts they produce. The fixture's
 * constructor registers the component types before a test body runs; the builders then add
 * components to entities in the shared world, and stepping it fills the recorders' entries.
 */
#include "PhysicsFixture.h"

namespace gw::testing {

GW_REGISTER(ContactRecorder)

int ContactRecorder::Count(const std::string& what, const std::string& other) const {
  // An empty other matches every entity, so only the kind of contact is compared.
  int n = 0;
  for (auto& e : entries)
    if (e.what == what && (other.empty() || e.other == other)) ++n;
  return n;
}

std::vector<std::string> ContactRecorder::Lines() const {
  std::vector<std::string> out;
  for (auto& e : entries) out.push_back(e.what + " " + e.other);
  return out;
}

PhysicsTest::PhysicsTest() {
  RegisterPlatformPhysicsTypes();
  RegisterTypes<ContactRecorder>();
}

Entity* PhysicsTest::Make(const std::string& name, Vec3 position, Quat rotation, Transform* parent) {
  Entity* e = world.CreateEntity(name, parent);
  // The pose is in world space even under a parent: a child made at (0, 2, 10) under a car at (0,
  // 0, 10) sits 2 m above it.
  e->transform().SetPositionAndRotation(position, rotation);
  return e;
}

BoxCollider* PhysicsTest::AddBox(Entity* e, Vec3 size, Vec3 center) {
  auto* b = e->AddComponent<BoxCollider>();
  b->size = size;
  b->center = center;
  // Size and center are plain field writes, so the collider is told once both are set.
  b->ShapeChanged();
  return b;
}

SphereCollider* PhysicsTest::AddSphere(Entity* e, float radius) {
  auto* s = e->AddComponent<SphereCollider>();
  s->radius = radius;
  s->ShapeChanged();
  return s;
}

CapsuleCollider* PhysicsTest::AddCapsule(Entity* e, float radius, float height, int direction) {
  auto* c = e->AddComponent<CapsuleCollider>();
  c->radius = radius;
  c->height = height;
  c->direction = direction;
  c->ShapeChanged();
  return c;
}

Rigidbody* PhysicsTest::AddBody(Entity* e, float mass) {
  auto* rb = e->AddComponent<Rigidbody>();
  rb->mass = mass;
  return rb;
}

Entity* PhysicsTest::Ground(const std::string& name) {
  // Centre at -0.5 plus half the 1 m height puts the top at 0.
  Entity* g = Make(name, Vec3(0, -0.5f, 0));
  AddBox(g, Vec3(200, 1, 200));
  return g;
}

ContactRecorder* PhysicsTest::Record(Entity* e) { return e->AddComponent<ContactRecorder>(); }

void PhysicsTest::Steps(int n) {
  // Fixed 0.02 s steps: 50 calls simulate one second.
  for (int i = 0; i < n; ++i) PhysicsWorld::Get().Step(0.02f);
}

}  // namespace gw::testing
