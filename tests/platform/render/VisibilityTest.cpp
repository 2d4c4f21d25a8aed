#include "RenderFixture.h"

#include <random>

namespace gw::testing {
namespace {

using VisibilityTest = RenderTest;

TEST_F(VisibilityTest, RendererIsVisibleWhenAnEnabledCameraSeesItsBox) {
  MakeCamera("Cam", {0, 0, 0});
  MeshRenderer* ahead = MakeBox("Ahead", {0, 0, 10});
  MeshRenderer* behind = MakeBox("Behind", {0, 0, -10});
  MeshRenderer* aside = MakeBox("Aside", {40, 0, 10});       // far outside the 60° cone
  MeshRenderer* edge = MakeBox("Edge", {0, 6.2f, 10}, Vec3(2));  // centre above the view, box reaches in
  MeshRenderer* far = MakeBox("Far", {0, 0, 1500});          // beyond the far plane
  MeshRenderer* off = MakeBox("Off", {0, 0, 10});
  off->SetEnabled(false);
  MeshRenderer* masked = MakeBox("Masked", {0, 0, 10});
  masked->entity().SetLayer(5);
  Camera::main()->cullingMask = ~(1u << 5);
  EXPECT_FALSE(ahead->isVisible());  // nothing is known before a frame is rendered
  world.Step();
  EXPECT_TRUE(ahead->isVisible());
  EXPECT_FALSE(behind->isVisible());
  EXPECT_FALSE(aside->isVisible());
  EXPECT_TRUE(edge->isVisible());
  EXPECT_FALSE(far->isVisible());
  EXPECT_FALSE(off->isVisible());
  EXPECT_FALSE(masked->isVisible());
  EXPECT_TRUE(ahead->IsVisibleTo(*Camera::main()));
  EXPECT_FALSE(behind->IsVisibleTo(*Camera::main()));
}

TEST_F(VisibilityTest, RecomputedEveryFrameForAnyCamera) {
  Camera* front = MakeCamera("Front", {0, 0, 0});
  MeshRenderer* box = MakeBox("Box", {0, 0, -10});
  world.Step();
  EXPECT_FALSE(box->isVisible());
  // A second camera (not the main one) looking the other way sees it.
  Camera* back = MakeCamera("Back", {0, 0, 0}, {0, 180, 0}, false);
  world.Step();
  EXPECT_TRUE(box->isVisible());
  back->SetEnabled(false);
  world.Step();
  EXPECT_FALSE(box->isVisible());
  box->transform().SetPosition({0, 0, 10});
  world.Step();
  EXPECT_TRUE(box->isVisible());
  front->entity().SetActive(false);  // no camera at all
  world.Step();
  EXPECT_FALSE(box->isVisible());
  // Disabling the renderer drops it at once.
  front->entity().SetActive(true);
  world.Step();
  box->SetEnabled(false);
  EXPECT_FALSE(box->isVisible());
}

TEST_F(VisibilityTest, WorldBoxFollowsTheParentAndTheMesh) {
  MakeCamera("Cam", {0, 0, 0});
  Entity* holder = world.CreateEntity("Holder");
  MeshRenderer* box = MakeBox("Box", {0, 0, 10});
  box->transform().SetParent(&holder->transform());
  world.Step();
  ASSERT_TRUE(box->isVisible());
  ExpectVec3Near(box->bounds().center, {0, 0, 10});
  // The parent moves: the child's box goes with it, though the child's own pose was not set.
  holder->transform().SetPosition({0, 0, -30});
  world.Step();
  EXPECT_FALSE(box->isVisible());
  ExpectVec3Near(box->bounds().center, {0, 0, -20});
  holder->transform().SetPosition({0, 0, 0});
  world.Step();
  ASSERT_TRUE(box->isVisible());
  // The mesh is reshaped in place, then replaced: the box follows each.
  auto* filter = box->GetComponent<MeshFilter>();
  std::vector<Vec3> v = filter->mesh()->vertices();
  for (Vec3& p : v) p += Vec3(40, 0, 0);  // out of the view cone
  filter->mesh()->SetVertices(v);
  world.Step();
  EXPECT_FALSE(box->isVisible());
  ExpectVec3Near(box->bounds().center, {40, 0, 10});
  filter->SetMesh(Mesh::Box(Vec3(4)));
  world.Step();
  EXPECT_TRUE(box->isVisible());
  ExpectVec3Near(box->bounds().size(), {4, 4, 4});
}

// The pass tests boxes four planes at a time and makes joints' boxes a column at a time: every
// verdict and every box is the one the plain geometry code gives, boxes grazing a plane included.
TEST_F(VisibilityTest, VerdictsAndBoxesAreThoseOfThePlainGeometryCode) {
  Camera* cam = MakeCamera("Cam", {1, 2, -3}, {10, 35, 0});
  std::mt19937 rng(11);
  std::uniform_real_distribution<float> u(0, 1);
  std::vector<MeshRenderer*> boxes;
  Transform* parent = nullptr;
  for (int i = 0; i < 1200; ++i) {
    MeshRenderer* r = MakeBox("Box", {0, 0, 0}, Vec3(0.1f + 4 * u(rng), 0.1f + 4 * u(rng), 0.1f + 4 * u(rng)));
    Transform& t = r->transform();
    if (parent && u(rng) < 0.5f) t.SetParent(parent, false);  // joints under joints, as a skeleton's
    t.SetLocalPosition({120 * u(rng) - 60, 90 * u(rng) - 45, 140 * u(rng) - 20});
    t.SetLocalRotation(math::Euler(360 * u(rng), 360 * u(rng), 360 * u(rng)));
    parent = &t;
    boxes.push_back(r);
  }
  // Boxes that graze each plane: pushed out along its normal by their reach, give or take a few
  // units in the last place, so that some verdicts are exact ties.
  const Frustum f = cam->frustum();
  for (const Vec4& p : f.planes) {
    const Vec3 n(p);
    const Vec3 onPlane = -n * p.w + Vec3(0, 0, 5) - n * glm::dot(n, Vec3(0, 0, 5));
    for (int k = -150; k <= 150; ++k) {
      MeshRenderer* r = MakeBox("Graze", {0, 0, 0});
      const float reach = glm::dot(glm::abs(n), Vec3(0.5f));
      r->transform().SetPosition(onPlane - n * (reach + static_cast<float>(k) * 1e-7f));
      boxes.push_back(r);
    }
  }
  world.Step();
  int seen = 0;
  for (MeshRenderer* r : boxes) {
    const Bounds want = r->GetComponent<MeshFilter>()->sharedMesh->bounds().Transformed(r->transform().localToWorldMatrix());
    const Bounds got = r->bounds();
    for (int a = 0; a < 3; ++a) {
      EXPECT_EQ(got.center[a], want.center[a]);
      EXPECT_EQ(got.extents[a], want.extents[a]);
    }
    EXPECT_EQ(r->isVisible(), f.Intersects(want)) << r->transform().position().x;
    seen += r->isVisible();
  }
  EXPECT_GT(seen, 100);
  EXPECT_LT(seen, static_cast<int>(boxes.size()) - 100);
}

// Counts before-draw callbacks and remembers which camera was drawing.
class DrawProbe final : public Component {
  GW_COMPONENT(DrawProbe, Component)
  int calls = 0;
  std::vector<Camera*> cameras;
  void OnWillRenderObject() override {
    ++calls;
    cameras.push_back(Camera::current());
  }
};
GW_REGISTER(DrawProbe)

TEST_F(VisibilityTest, BeforeDrawRunsOncePerCameraThatSeesTheRenderer) {
  Camera* a = MakeCamera("A", {0, 0, 0});
  Camera* b = MakeCamera("B", {0, 0, 20}, {0, 180, 0}, false);
  b->depth = -1;  // draws first
  MeshRenderer* seen = MakeBox("Seen", {0, 0, 10});
  MeshRenderer* unseen = MakeBox("Unseen", {0, 50, 10});
  auto* p1 = seen->entity().AddComponent<DrawProbe>();
  auto* p2 = unseen->entity().AddComponent<DrawProbe>();
  world.Step();
  EXPECT_EQ(p1->calls, 2);
  ASSERT_EQ(p1->cameras.size(), 2u);
  EXPECT_EQ(p1->cameras[0], b);
  EXPECT_EQ(p1->cameras[1], a);
  EXPECT_EQ(p2->calls, 0);
  EXPECT_EQ(Camera::current(), nullptr);  // only while drawing
}

TEST_F(VisibilityTest, ParticlesAreVisibleWhereTheyAre) {
  MakeCamera("Cam", {0, 0, 0});
  world.LoadSceneText(R"({"entities": [{"name": "Smoke", "position": [0, 0, 10], "components": [
      {"type": "ParticleSystem", "startSpeed": 0, "startLifetime": 2, "emission": {"rateOverTime": 30}},
      {"type": "ParticleSystemRenderer"}]}]})");
  auto* r = world.scene().FindActiveEntity("Smoke")->GetComponent<ParticleSystemRenderer>();
  world.Step(10);
  EXPECT_TRUE(r->isVisible());
  r->transform().SetPosition({0, 0, -10});
  world.Step();
  EXPECT_FALSE(r->isVisible());
}

}  // namespace
}  // namespace gw::testing
