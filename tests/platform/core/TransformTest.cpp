#include <gtest/gtest.h>

#include <functional>
#include <random>

#include <glm/gtc/matrix_transform.hpp>

#include "support/World.h"

namespace gw::testing {
namespace {

void ExpectNear(Vec3 a, Vec3 b, float eps = 1e-4f) {
  EXPECT_NEAR(a.x, b.x, eps);
  EXPECT_NEAR(a.y, b.y, eps);
  EXPECT_NEAR(a.z, b.z, eps);
}

TEST(Math, EulerOrderIsZThenXThenY) {
  // Yaw +90 turns forward (Z) toward right (X); pitch +90 turns forward down.
  ExpectNear(math::Euler(0, 90, 0) * math::kForward, {1, 0, 0});
  ExpectNear(math::Euler(90, 0, 0) * math::kForward, {0, -1, 0});
  // z first, then x, then y: the right axis after roll 90 (-> up), pitch 90 (-> forward), yaw 90.
  ExpectNear(math::Euler(90, 90, 90) * math::kRight, math::Euler(0, 90, 0) * (math::Euler(90, 0, 0) * (math::Euler(0, 0, 90) * math::kRight)));
  for (Vec3 e : {Vec3(10, 20, 30), Vec3(350, 45, 5), Vec3(0, 180, 0), Vec3(30, 270, 359)}) {
    Vec3 back = math::ToEuler(math::Euler(e));
    Quat a = math::Euler(e), b = math::Euler(back);
    EXPECT_NEAR(std::abs(glm::dot(a, b)), 1.0f, 1e-5f) << e.x << "," << e.y << "," << e.z;
  }
}

TEST(Transform, HierarchyPoses) {
  World w;
  Entity* p = w.CreateEntity("p");
  Entity* c = w.CreateEntity("c", &p->transform());
  p->transform().SetPosition({10, 0, 0});
  p->transform().SetRotation(math::Euler(0, 90, 0));
  p->transform().SetLocalScale({2, 2, 2});
  c->transform().SetLocalPosition({0, 0, 1});
  ExpectNear(c->transform().position(), {12, 0, 0});
  ExpectNear(c->transform().forward(), {1, 0, 0});
  ExpectNear(p->transform().InverseTransformPoint({12, 0, 0}), {0, 0, 1});
  ExpectNear(p->transform().TransformDirection({0, 0, 1}), {1, 0, 0});
  ExpectNear(p->transform().TransformVector({0, 0, 1}), {2, 0, 0});
  c->transform().SetPosition({10, 5, 0});
  ExpectNear(c->transform().localPosition(), {0, 2.5f, 0});
}

TEST(Transform, SetParentKeepsOrSetsTheWorldPose) {
  World w;
  Entity* p = w.CreateEntity("p");
  p->transform().SetPosition({5, 0, 0});
  p->transform().SetRotation(math::Euler(0, 90, 0));
  Entity* a = w.CreateEntity("a");
  a->transform().SetPosition({1, 2, 3});
  a->transform().SetParent(&p->transform(), true);
  ExpectNear(a->transform().position(), {1, 2, 3});
  Entity* b = w.CreateEntity("b");
  b->transform().SetPosition({1, 2, 3});
  b->transform().SetParent(&p->transform(), false);
  ExpectNear(b->transform().localPosition(), {1, 2, 3});
  ExpectNear(b->transform().position(), p->transform().TransformPoint({1, 2, 3}));
  // A parent cannot become its own descendant's child.
  p->transform().SetParent(&a->transform());
  EXPECT_EQ(p->transform().parent(), nullptr);
}

TEST(Transform, RotateTranslateLookAt) {
  World w;
  Transform& t = w.CreateEntity("t")->transform();
  t.Rotate({0, 90, 0});
  t.Translate({0, 0, 1});  // self space: along the new forward
  ExpectNear(t.position(), {1, 0, 0});
  t.Translate({0, 0, 1}, Space::World);
  ExpectNear(t.position(), {1, 0, 1});
  t.Rotate({90, 0, 0}, Space::Self);  // pitch in own frame: forward goes down
  ExpectNear(t.forward(), {0, -1, 0});
  t.SetRotation(math::Identity());
  t.Rotate({0, 0, 1}, 90, Space::World);
  ExpectNear(t.right(), {0, 1, 0});
  t.SetPosition({0, 0, 0});
  t.LookAt(Vec3(0, 0, -5));
  ExpectNear(t.forward(), {0, 0, -1});
  ExpectNear(t.up(), {0, 1, 0});
  t.SetEulerAngles({0, 45, 0});
  EXPECT_NEAR(t.eulerAngles().y, 45.0f, 1e-3f);
}

TEST(Transform, MirroredScaleMirrorsChildren) {
  World w;
  Entity* m = w.CreateEntity("m");
  Entity* c = w.CreateEntity("c", &m->transform());
  c->transform().SetLocalPosition({0.5f, 0, 0});
  m->transform().SetLocalRotation(math::Euler(0, 0, 180));
  m->transform().SetLocalScale({1, -1, 1});
  ExpectNear(c->transform().position(), {-0.5f, 0, 0});
}

TEST(Transform, PoseVersionChangesWithAncestors) {
  World w;
  Entity* p = w.CreateEntity("p");
  Entity* c = w.CreateEntity("c", &p->transform());
  uint32_t v = c->transform().poseVersion();
  p->transform().SetPosition({1, 0, 0});
  EXPECT_NE(c->transform().poseVersion(), v);
}

// A change stops walking down at a subtree that is marked and unread since: whatever is read below
// between two changes above must see the second one too, however the first was looked at.
TEST(Transform, EveryChangeAboveReachesWhatWasReadBelowSinceTheLast) {
  World w;
  Entity* a = w.CreateEntity("a");
  Entity* b = w.CreateEntity("b", &a->transform());
  Entity* c = w.CreateEntity("c", &b->transform());
  c->transform().SetLocalPosition({0, 0, 1});
  Transform& ta = a->transform();
  Transform& tc = c->transform();
  // Each way of looking at the grandchild, between two moves of the root.
  const std::function<void()> looks[] = {
      [&] { (void)tc.poseVersion(); },
      [&] { (void)tc.position(); },
      [&] { (void)tc.rotation(); },
      [&] { (void)tc.InverseTransformPoint(Vec3(0)); },
  };
  float x = 0;
  for (const auto& look : looks) {
    ta.SetPosition({x += 1, 0, 0});
    look();
    const uint32_t seen = tc.poseVersion();
    ta.SetPosition({x += 1, 0, 0});  // marked twice before anything below is read again
    ta.SetRotation(math::Euler(0, 90 * x, 0));
    EXPECT_NE(tc.poseVersion(), seen);
    ExpectNear(tc.position(), Vec3(x, 0, 0) + math::Euler(0, 90 * x, 0) * Vec3(0, 0, 1));
    ExpectNear(tc.InverseTransformPoint(tc.position()), Vec3(0));
  }
  // A child put under a marked, unread parent is marked with it, and reads the new pose.
  Entity* d = w.CreateEntity("d");
  ta.SetPosition({5, 0, 0});
  d->transform().SetParent(&tc, false);
  const uint32_t seen = d->transform().poseVersion();
  ta.SetPosition({6, 0, 0});
  EXPECT_NE(d->transform().poseVersion(), seen);
  ExpectNear(d->transform().position(), tc.position());
}

// The world matrix made column by column is the full product of the chain, figure for figure.
TEST(Transform, WorldMatrixIsTheProductOfTheChain) {
  World w;
  std::mt19937 rng(7);
  std::uniform_real_distribution<float> u(-3, 3);
  Transform* parent = nullptr;
  Mat4 chain(1.0f);
  for (int depth = 0; depth < 6; ++depth) {
    Transform& t = w.CreateEntity("joint", parent)->transform();
    t.SetLocalPosition({u(rng), u(rng), u(rng)});
    t.SetLocalRotation(math::Euler(u(rng) * 60, u(rng) * 60, u(rng) * 60));
    t.SetLocalScale({1 + u(rng) * 0.2f, 1 + u(rng) * 0.2f, 1 + u(rng) * 0.2f});
    Mat4 local = glm::translate(Mat4(1.0f), t.localPosition()) * glm::mat4_cast(t.localRotation()) *
                 glm::scale(Mat4(1.0f), t.localScale());
    chain = depth ? chain * local : local;
    const Mat4& m = t.localToWorldMatrix();
    for (int col = 0; col < 4; ++col)
      for (int row = 0; row < 4; ++row) EXPECT_EQ(m[col][row], chain[col][row]) << depth << " " << col << row;
    parent = &t;
  }
}

}  // namespace
}  // namespace gw::testing
