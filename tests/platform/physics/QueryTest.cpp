// Ray casts, sphere casts, line casts and overlap spheres: what they hit, what they pass
// through (triggers, masked layers, disabled colliders, the collider they start in).
#include "PhysicsFixture.h"

#include <random>

#include "platform/physics/PhysicsWorldImpl.h"

namespace gw::testing {
namespace {

class QueryTest : public PhysicsTest {
 protected:
  // A 2 m cube centred 10 m ahead of the origin along +z.
  Entity* Wall(const std::string& name = "Wall", float z = 10.0f, int layer = 0) {
    Entity* e = Make(name, Vec3(0, 0, z));
    e->SetLayer(layer);
    AddBox(e, Vec3(2));
    return e;
  }
};

TEST_F(QueryTest, RaycastReportsPointNormalDistanceColliderAndEntity) {
  Entity* wall = Wall();
  RaycastHit hit;
  ASSERT_TRUE(Physics::Raycast(Vec3(0, 0, 0), Vec3(0, 0, 2), hit));  // direction need not be unit
  EXPECT_NEAR(hit.distance, 9.0f, 1e-3f);
  EXPECT_NEAR(glm::length(hit.point - Vec3(0, 0, 9)), 0.0f, 1e-3f);
  EXPECT_NEAR(glm::length(hit.normal - Vec3(0, 0, -1)), 0.0f, 1e-3f);
  EXPECT_EQ(hit.collider.get(), wall->GetComponent<Collider>());
  EXPECT_EQ(hit.entity(), wall);
  EXPECT_EQ(hit.rigidbody(), nullptr);
}

TEST_F(QueryTest, WhatRaysPassThrough) {
  struct Case {
    const char* name;
    std::function<void(Entity*)> setUp;
    uint32_t mask;
    float maxDistance;
    bool hits;
  } cases[] = {
      {"plain", [](Entity*) {}, LayerMask::kDefaultRaycastLayers, 100.0f, true},
      {"too short", [](Entity*) {}, LayerMask::kDefaultRaycastLayers, 8.5f, false},
      {"masked out", [](Entity* e) { e->SetLayer(8); }, ~LayerMask::Layer(8), 100.0f, false},
      {"only its layer", [](Entity* e) { e->SetLayer(8); }, LayerMask::Layer(8), 100.0f, true},
      {"ignore raycast layer", [](Entity* e) { e->SetLayer(2); }, LayerMask::kDefaultRaycastLayers, 100.0f, false},
      {"ignore raycast, all layers", [](Entity* e) { e->SetLayer(2); }, LayerMask::kAllLayers, 100.0f, true},
      {"trigger", [](Entity* e) { e->GetComponent<Collider>()->isTrigger = true; }, LayerMask::kAllLayers, 100.0f,
       false},
      {"disabled", [](Entity* e) { e->GetComponent<Collider>()->SetEnabled(false); }, LayerMask::kAllLayers, 100.0f,
       false},
      {"inactive", [](Entity* e) { e->SetActive(false); }, LayerMask::kAllLayers, 100.0f, false},
  };
  for (const Case& c : cases) {
    Entity* wall = Wall(c.name);
    c.setUp(wall);
    Physics::SyncTransforms();
    RaycastHit hit;
    EXPECT_EQ(Physics::Raycast(Vec3(0), Vec3(0, 0, 1), hit, c.maxDistance, c.mask), c.hits) << c.name;
    EXPECT_EQ(Physics::Linecast(Vec3(0), Vec3(0, 0, c.maxDistance), c.mask), c.hits) << c.name;
    EXPECT_EQ(Physics::SphereCast(Vec3(0), 0.3f, Vec3(0, 0, 1), hit, c.maxDistance, c.mask), c.hits) << c.name;
    EXPECT_EQ(!Physics::OverlapSphere(Vec3(0, 0, 10), 0.5f, c.mask).empty(), c.hits || c.maxDistance < 9) << c.name;
    DestroyImmediate(wall);
  }
}

TEST_F(QueryTest, LayerChangeTakesEffectAtOnce) {
  Entity* enemy = Wall("Enemy");
  EXPECT_TRUE(Physics::Raycast(Vec3(0), Vec3(0, 0, 1)));
  enemy->SetLayer(2);  // dying enemies: bullets pass through from now on
  EXPECT_FALSE(Physics::Raycast(Vec3(0), Vec3(0, 0, 1)));
  enemy->SetLayer(15);
  EXPECT_TRUE(Physics::Raycast(Vec3(0), Vec3(0, 0, 1)));
}

TEST_F(QueryTest, QueriesStartingInsideAColliderDoNotReportIt) {
  Entity* car = Make("Car", Vec3(0));
  AddBox(car, Vec3(2, 1, 4));
  Wall("Target", 10.0f);
  RaycastHit hit;
  // The muzzle sits inside the car's box, and the bullet's sphere overlaps the car too.
  ASSERT_TRUE(Physics::Raycast(Vec3(0, 0, 1), Vec3(0, 0, 1), hit));
  EXPECT_EQ(hit.entity()->name, "Target");
  ASSERT_TRUE(Physics::SphereCast(Vec3(0, 0, 1.5f), 1.0f, Vec3(0, 0, 1), hit, 50.0f));
  EXPECT_EQ(hit.entity()->name, "Target");
  EXPECT_NEAR(hit.distance, 9.0f - 1.5f - 1.0f, 0.02f);  // centre travel until the sphere touches
  EXPECT_NEAR(hit.point.z, 9.0f, 0.02f);
}

TEST_F(QueryTest, ChildCollidersOfABodyAreReportedOneByOne) {
  Entity* car = Make("Car", Vec3(0, 0, 10));
  AddBox(car, Vec3(2, 1, 4));
  Entity* turret = Make("Turret", Vec3(0, 2, 10), math::Identity(), &car->transform());
  SphereCollider* ball = AddSphere(turret, 0.5f);
  Rigidbody* rb = AddBody(car, 1500.0f);
  rb->isKinematic = true;
  RaycastHit hit;
  ASSERT_TRUE(Physics::Raycast(Vec3(0, 2, 0), Vec3(0, 0, 1), hit));
  EXPECT_EQ(hit.collider.get(), ball);
  EXPECT_EQ(hit.entity(), turret);
  EXPECT_EQ(hit.rigidbody(), rb);
  ASSERT_TRUE(Physics::Raycast(Vec3(0, 0, 0), Vec3(0, 0, 1), hit));
  EXPECT_EQ(hit.entity(), car);
  auto found = Physics::OverlapSphere(Vec3(0, 1.0f, 10), 0.6f);  // reaches the roof and the turret
  ASSERT_EQ(found.size(), 2u);
  EXPECT_EQ(found[0]->entity().name, "Car");  // the order they entered the world
  EXPECT_EQ(found[1], ball);
}

TEST_F(QueryTest, OverlapSphereFindsEachTouchingColliderOnce) {
  for (int i = 0; i < 5; ++i) {
    Entity* e = Make("Barrel" + std::to_string(i), Vec3(static_cast<float>(i) * 3.0f, 0, 0));
    AddCapsule(e, 0.4f, 1.2f);
  }
  auto found = Physics::OverlapSphere(Vec3(0), 6.5f);
  std::vector<std::string> names;
  for (Collider* c : found) names.push_back(c->entity().name);
  EXPECT_EQ(names, (std::vector<std::string>{"Barrel0", "Barrel1", "Barrel2"}));  // 6.5 reaches 6 - 0.4 = 5.6
  EXPECT_TRUE(Physics::OverlapSphere(Vec3(0, 5, 0), 1.0f).empty());
}

TEST_F(QueryTest, MovedStaticColliderIsFoundWhereItNowIs) {
  Entity* door = Wall("Door");
  door->transform().SetPosition(Vec3(0, 0, 20));
  Physics::SyncTransforms();
  RaycastHit hit;
  ASSERT_TRUE(Physics::Raycast(Vec3(0), Vec3(0, 0, 1), hit));
  EXPECT_NEAR(hit.distance, 19.0f, 1e-3f);
}

// A ray through a crowd of bodies crosses the boxes of many it never touches; those are left out
// of Bullet's cast, and what the ray finds must stay exactly what Bullet's own walk finds: the
// same collider at the same distance, bit for bit, for bodies of one or two colliders, statics
// of their own and rays that graze, start inside or run the crowd's whole length.
TEST_F(QueryTest, RaysThroughACrowdFindWhatBulletsOwnWalkFinds) {
  Ground();
  std::mt19937 rng(7);
  std::uniform_real_distribution<float> u(-6.0f, 6.0f);
  for (int i = 0; i < 60; ++i) {
    Entity* e = Make("Walker" + std::to_string(i), Vec3(u(rng), 0, u(rng)), math::Euler(0, 15.0f * i, 0));
    AddCapsule(e, 0.35f, 1.8f)->center = Vec3(0, 0.9f, 0);
    if (i % 3 == 0) AddBox(e, Vec3(0.3f, 0.2f, 0.5f), Vec3(0.2f, 1.4f, 0.1f));
    if (i % 4 == 0) AddBody(e, 75.0f)->freezeRotation = true;
  }
  for (int i = 0; i < 10; ++i) AddSphere(Make("Ball" + std::to_string(i), Vec3(u(rng), 0.5f, u(rng))), 0.5f);
  Seconds(0.5);  // the bodies settle and push apart a little
  Physics::SyncTransforms();
  PhysicsWorld& physics = PhysicsWorld::Get();
  int hits = 0;
  for (int r = 0; r < 400; ++r) {
    Vec3 from(u(rng) * 1.5f, 0.2f + (u(rng) + 6.0f) * 0.2f, u(rng) * 1.5f);
    Vec3 to(u(rng) * 1.5f, 0.2f + (u(rng) + 6.0f) * 0.2f, u(rng) * 1.5f);
    RaycastHit hit;
    const bool found = Physics::Linecast(from, to, hit);
    // The segment as the line cast lays it out: unit direction times length.
    const float length = glm::length(to - from);
    const Vec3 end = from + (to - from) / length * length;
    physics_detail::RayCallback bullet(physics_detail::ToBt(from), physics_detail::ToBt(end));
    physics.impl().world.rayTest(bullet.rayFrom, bullet.rayTo, bullet);
    ASSERT_EQ(found, bullet.hit != nullptr) << "ray " << r;
    if (!found) continue;
    ++hits;
    EXPECT_EQ(hit.collider.get(), bullet.hit->collider) << "ray " << r;
    EXPECT_EQ(hit.distance, bullet.m_closestHitFraction * length) << "ray " << r;
  }
  EXPECT_GT(hits, 200);  // most rays meet someone: the crowd is dense
}

TEST_F(QueryTest, BoundsAndClosestPoint) {
  Entity* e = Make("Box", Vec3(1, 2, 3), math::Euler(0, 90, 0));
  e->transform().SetLocalScale(Vec3(2, 1, 1));
  BoxCollider* box = AddBox(e, Vec3(1, 2, 4), Vec3(0, 1, 0));
  Bounds b = box->bounds();
  // Turned a quarter about y: x and z swap; scale 2 doubles the local x extent.
  EXPECT_NEAR(glm::length(b.center - Vec3(1, 3, 3)), 0.0f, 1e-4f);
  EXPECT_NEAR(glm::length(b.size() - Vec3(4, 2, 2)), 0.0f, 1e-4f);
  EXPECT_NEAR(glm::length(box->ClosestPointOnBounds(Vec3(10, 3, 3)) - Vec3(3, 3, 3)), 0.0f, 1e-4f);
  EXPECT_EQ(box->ClosestPointOnBounds(Vec3(1, 3, 3)), Vec3(1, 3, 3));

  Entity* c = Make("Capsule", Vec3(0));
  CapsuleCollider* cap = AddCapsule(c, 0.5f, 3.0f, 2);
  EXPECT_NEAR(glm::length(cap->bounds().size() - Vec3(1, 1, 3)), 0.0f, 1e-4f);
  cap->SetEnabled(false);
  EXPECT_EQ(cap->bounds().size(), Vec3(0));
}

}  // namespace
}  // namespace gw::testing
