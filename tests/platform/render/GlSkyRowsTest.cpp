// The sky is drawn only in the rows the ground leaves open. Every pixel must still be painted:
// each view is drawn first in a marker colour, then with the sky over a buffer left uncleared,
// so a pixel that neither the sky nor the world painted keeps the marker.
#include "GlDriver.h"
#include "RenderFixture.h"

#include <string>
#include <vector>

#include "platform/render/DrawList.h"

namespace gw::testing {
namespace {

struct View {
  const char* name;
  Vec3 pos, target;
  float roll;        // degrees about the view direction
  bool groundRows;   // whether the ground should take whole rows from the sky
};

class GlSkyRowsTest : public RenderTest {
 protected:
  void SetUp() override {
    RenderTest::SetUp();
    cam = MakeCamera("Cam", {0, 6, -60});
    // The arena's ground: a box 200 m wide whose top is at 0, and things standing on it.
    MakeBox("Ground", {0, -0.5f, 0}, Vec3(200, 1, 200), "Mobile/Diffuse|#7d8f6a|tex=Grid|tile=40");
    MakeBox("Tower", {10, 10, 0}, Vec3(8, 20, 8), "Mobile/Diffuse|#707080");
    MakeBox("Crate", {-4, 1, -40}, Vec3(2), "Mobile/Diffuse|#a07040");
  }
  void Place(const View& v) {
    cam->transform().SetPosition(v.pos);
    cam->transform().LookAt(v.target);
    cam->transform().Rotate(Vec3(0, 0, v.roll));
  }
  // Pixels still in the marker colour after the sky view of `v` was drawn over the marker.
  int Unpainted(const View& v) {
    Place(v);
    std::vector<uint8_t> rgba;
    int w = 0, h = 0;
    cam->clearFlags = CameraClearFlags::SolidColor;
    cam->backgroundColor = {1, 0, 1, 1};
    EXPECT_TRUE(render().ReadPixels(rgba, w, h));
    KeepGlDriverLoaded();
    cam->clearFlags = CameraClearFlags::Skybox;
    EXPECT_TRUE(render().ReadPixels(rgba, w, h));
    render().SaveScreenshot(std::string("gl_sky_rows_") + v.name + ".png");
    int n = 0;
    for (std::size_t i = 0; i + 3 < rgba.size(); i += 4) n += rgba[i] == 255 && rgba[i + 1] == 0 && rgba[i + 2] == 255;
    return n;
  }
  DrawList::PixelRect SkyRect(const View& v) {
    Place(v);
    list.Build(render(), *cam, render().renderers(), {0, 0, 1280, 720});
    return list.skyRect();
  }
  Camera* cam = nullptr;
  DrawList list;
};

TEST_F(GlSkyRowsTest, EveryPixelIsPaintedWhateverTheGroundLeavesOfTheSky) {
  const View views[] = {
      {"level", {0, 6, -60}, {20, 1, -30}, 0, true},
      {"tilted", {0, 6, -60}, {20, 1, -30}, 25, true},
      {"rolled_over", {0, 6, -60}, {20, 1, -30}, 180, true},
      {"down", {0, 30, 0}, {0, 0, 1}, 0, true},
      {"up", {0, 2, 0}, {0, 50, 5}, 0, false},
      {"edge", {0, 3, -99}, {0, 3, -200}, 0, false},  // over the edge, looking out
      {"outside", {0, 20, -160}, {0, 0, 0}, 0, false},  // the ground does not reach the sides
      {"below", {0, -5, 0}, {0, -5, 30}, 0, true},  // under the ground: its bottom covers the top rows
  };
  for (const View& v : views) {
    SCOPED_TRACE(v.name);
    EXPECT_EQ(Unpainted(v), 0);
    DrawList::PixelRect sky = SkyRect(v);
    if (v.groundRows)
      EXPECT_LT(sky.area(), 1280 * 720);
    else
      EXPECT_EQ(sky.area(), 1280 * 720);
  }
  // Looking straight down from above the ground, no row is left for the sky at all.
  EXPECT_TRUE(SkyRect(views[3]).empty());
}

// A plane has one side: seen from below it is not drawn and must leave the sky its rows; a
// mirrored model turns its triangles round, and the rows follow what is drawn.
TEST_F(GlSkyRowsTest, AOneSidedGroundCoversOnlyFromTheSideItIsDrawnFrom) {
  for (Renderer* r : render().renderers())
    if (r->entity().name == "Ground") r->entity().SetActive(false);
  Entity* plane = world.CreateEntity("Plane");
  plane->AddComponent<MeshFilter>()->sharedMesh = Mesh::Plane({200, 200}, 1);
  plane->AddComponent<MeshRenderer>()->SetSharedMaterial(world.engine().assets().Load<Material>("Mobile/Diffuse|#7d8f6a"));
  const View above{"plane_above", {0, 6, -60}, {20, 1, -30}, 0, true};
  const View below{"plane_below", {0, -6, -60}, {20, -1, -30}, 0, false};
  for (float mirror : {1.0f, -1.0f}) {
    SCOPED_TRACE(mirror);
    plane->transform().SetLocalScale(Vec3(mirror, 1, 1));
    EXPECT_EQ(Unpainted(above), 0);
    EXPECT_LT(SkyRect(above).area(), 1280 * 720);
    EXPECT_EQ(Unpainted(below), 0);
    EXPECT_EQ(SkyRect(below).area(), 1280 * 720);
  }
}

}  // namespace
}  // namespace gw::testing
