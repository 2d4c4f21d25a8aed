// The draw list of a camera, built without any GL: order, light choice per draw, the pieces a
// large lit draw is split into, and the shader variant each needs.
#include <bit>
#include <vector>

#include "RenderFixture.h"
#include "platform/render/DrawList.h"
#include "platform/render/Light.h"

namespace gw::testing {
namespace {

class DrawListTest : public RenderTest {
 protected:
  // A camera at the origin looking down +z, drawn into a 1280 × 720 window.
  void SetUp() override {
    RenderTest::SetUp();
    camera = MakeCamera("Camera", Vec3(0));
    render().settings.fog = false;
  }
  Light* MakePointLight(Vec3 pos, float range) {
    Entity* e = world.CreateEntity("Lamp");
    e->transform().SetPosition(pos);
    auto* l = e->AddComponent<Light>();
    l->range = range;
    return l;
  }
  const DrawList& Build() {
    list.Build(render(), *camera, render().renderers(), {0, 0, 1280, 720});
    return list;
  }
  static std::vector<std::string> Names(const std::vector<DrawList::Item>& items) {
    std::vector<std::string> out;
    for (const auto& it : items) out.push_back(it.renderer->entity().name);
    return out;
  }

  Camera* camera = nullptr;
  DrawList list;
};

TEST_F(DrawListTest, OpaqueDrawsFrontToBackTransparentBackToFront) {
  MakeBox("Far", {0, 0, 20});
  MakeBox("Near", {0, 0, 5});
  MakeBox("Middle", {0, 0, 10});
  MakeBox("GlassNear", {1, 0, 6}, Vec3(1), "Unlit/Transparent");
  MakeBox("GlassFar", {1, 0, 15}, Vec3(1), "Unlit/Transparent");
  const DrawList& l = Build();
  EXPECT_EQ(Names(l.opaque()), (std::vector<std::string>{"Near", "Middle", "Far"}));
  EXPECT_EQ(Names(l.transparent()), (std::vector<std::string>{"GlassFar", "GlassNear"}));
  // Unlit draws take no lights whatever is about.
  for (const auto& it : l.transparent()) EXPECT_FALSE(it.variant.lit());
}

TEST_F(DrawListTest, EachDrawTakesOnlyTheLightsThatReachIt) {
  MakeBox("Lit", {0, 0, 5});
  MakeBox("JustOut", {0, 0, 9.5f});  // its nearest corner 4.3 m from the lamp
  MakeBox("Dark", {0, 0, 30});
  MakePointLight({0, 2, 5}, 3.0f);    // reaches the near box only
  MakePointLight({50, 0, 50}, 3.0f);  // reaches nothing
  const DrawList& l = Build();
  ASSERT_EQ(l.opaque().size(), 3u);
  const auto& lit = l.opaque()[0];
  EXPECT_EQ(l.opaque()[1].points, 0);
  const auto& dark = l.opaque()[2];
  ASSERT_EQ(lit.points, 1);
  EXPECT_EQ(Vec3(l.lights().pointPos[lit.point[0]]), Vec3(0, 2, 5));
  EXPECT_EQ(lit.variant.points, 1);
  EXPECT_EQ(dark.points, 0);
  EXPECT_EQ(dark.variant.points, 0);
  EXPECT_NE(lit.variant.key(), dark.variant.key());
}

TEST_F(DrawListTest, ALampOverPartOfTheGroundLightsOnlyThePiecesItReaches) {
  // A ground 200 m wide below the camera; the lamp's light falls on a small patch of it.
  Entity* ground = world.CreateEntity("Ground");
  ground->transform().SetPosition({0, -2, 60});
  ground->AddComponent<MeshFilter>()->sharedMesh = Mesh::Plane(Vec2(200), 4);
  ground->AddComponent<MeshRenderer>()->SetSharedMaterial(world.engine().assets().Load<Material>("Mobile/Diffuse"));
  MakePointLight({6, -1.5f, 20}, 4.0f);
  const DrawList& l = Build();
  ASSERT_EQ(l.opaque().size(), 1u);
  const auto& it = l.opaque()[0];
  ASSERT_EQ(it.points, 1);
  ASSERT_GE(it.pieces, 2u);
  int64_t litArea = 0, area = 0;
  DrawList::PixelRect lamp = l.PixelsOf(Bounds({6, -1.5f, 20}, Vec3(8)));
  for (uint32_t k = it.firstPiece; k < it.firstPiece + it.pieces; ++k) {
    const DrawList::Piece& p = l.pieces()[k];
    // A piece's shader takes exactly the lights of its mask, and only pieces under the lamp's
    // reach carry it.
    EXPECT_EQ(p.variant.points, std::popcount(static_cast<unsigned>(p.mask)));
    if (p.mask) {
      litArea += p.rect.area();
      EXPECT_FALSE(p.rect.Intersect(lamp).empty());
    }
    area += p.rect.area();
  }
  EXPECT_GT(litArea, 0);
  EXPECT_LT(litArea * 4, area);  // the lamp's shader runs on a small part of the ground
  // The pieces tile the ground's rectangle: no pixel drawn twice, none left out.
  DrawList::PixelRect all = l.PixelsOf(ground->GetComponent<MeshRenderer>()->bounds());
  EXPECT_EQ(area, all.area());
}

}  // namespace
}  // namespace gw::testing
