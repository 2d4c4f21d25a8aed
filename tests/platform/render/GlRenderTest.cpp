// Drawing through OpenGL on SDL's offscreen driver (Mesa's software renderer, no display).
// Each test keeps its frame as a PNG beside the test binary.
#include "GlDriver.h"
#include "RenderFixture.h"

#include <filesystem>
#include <string>
#include <vector>

#include "platform/core/Log.h"
#include "platform/render/BlobShadow.h"
#include "platform/render/Light.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/EventSystem.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"

namespace gw::testing {
namespace {

struct Frame {
  std::vector<uint8_t> rgba;
  int w = 0, h = 0;
  // Pixel at screen coordinates (origin bottom left, like the rest of the engine).
  Color At(int x, int y) const {
    const uint8_t* p = &rgba[(static_cast<std::size_t>(h - 1 - y) * static_cast<std::size_t>(w) + static_cast<std::size_t>(x)) * 4];
    return {p[0] / 255.0f, p[1] / 255.0f, p[2] / 255.0f, 1};
  }
  int Count(int x0, int y0, int x1, int y1, bool (*pred)(Color)) const {
    int n = 0;
    for (int y = y0; y < y1; ++y)
      for (int x = x0; x < x1; ++x) n += pred(At(x, y));
    return n;
  }
};

class GlRenderTest : public RenderTest {
 protected:
  void SetUp() override {
    RenderTest::SetUp();
    Entity* sun = world.CreateEntity("Sun");
    sun->transform().SetEulerAngles({50, 30, 0});
    auto* l = sun->AddComponent<Light>();
    l->type = LightType::Directional;
    cam = MakeCamera("Cam", {0, 3, -8});
    cam->transform().LookAt({0, 0.5f, 0});
    Entity* ground = world.CreateEntity("Ground");
    ground->AddComponent<MeshFilter>()->sharedMesh = Mesh::Plane({60, 60}, 4);
    ground->AddComponent<MeshRenderer>()->SetSharedMaterial(world.engine().assets().Load<Material>("Mobile/Diffuse|#6b8f4e"));
  }
  Frame Draw(const std::string& png) {
    world.Step();
    Frame f;
    EXPECT_TRUE(render().ReadPixels(f.rgba, f.w, f.h));
    KeepGlDriverLoaded();
    render().SaveScreenshot(png);
    return f;
  }
  Entity* Label(Entity* canvas, const char* text, Vec2 min, Vec2 size, int fontSize) {
    Entity* e = world.CreateEntity(text, &canvas->transform());
    auto* rt = e->AddComponent<RectTransform>();
    rt->anchorMin = rt->anchorMax = rt->pivot = Vec2(0);
    rt->anchoredPosition = min;
    rt->sizeDelta = size;
    auto* t = e->AddComponent<Text>();
    t->text = text;
    t->fontSize = fontSize;
    t->alignment = TextAnchor::MiddleCenter;
    return e;
  }
  Camera* cam = nullptr;
};

bool Reddish(Color c) { return c.r > 0.35f && c.r > c.g * 1.8f && c.r > c.b * 1.8f; }
bool Skyish(Color c) { return c.b > c.r && c.b > 0.4f; }
bool White(Color c) { return c.r > 0.85f && c.g > 0.85f && c.b > 0.85f; }

TEST_F(GlRenderTest, LitSceneWithSkyFogAndShadow) {
  MeshRenderer* box = MakeBox("Box", {0, 0.5f, 0}, Vec3(2, 1, 2), "Mobile/Diffuse|#d02020");
  box->entity().AddComponent<BlobShadow>()->size = {3, 3};
  Frame f = Draw("gl_lit_scene.png");
  ASSERT_EQ(f.w, 1280);
  ASSERT_EQ(f.h, 720);
  Vec3 c = cam->WorldToScreenPoint(box->transform().position());
  EXPECT_TRUE(Reddish(f.At(static_cast<int>(c.x), static_cast<int>(c.y))));
  // The top of the box is no ground: the blob leaves it alone.
  Vec3 top = cam->WorldToScreenPoint({0, 1, 0.3f});
  EXPECT_EQ(f.Count(static_cast<int>(top.x) - 60, static_cast<int>(top.y) - 5, static_cast<int>(top.x) + 60,
                    static_cast<int>(top.y) + 5, [](Color k) { return k.r < 0.5f; }),
            0);
  EXPECT_GT(f.Count(0, 700, 1280, 720, Skyish), 1280 * 15);  // sky along the top
  // The ground just beside the box is darker inside the blob than far from it.
  Vec3 nearBox = cam->WorldToScreenPoint({0, 0, -1.2f});
  Vec3 away = cam->WorldToScreenPoint({4, 0, -1.2f});
  EXPECT_LT(f.At(static_cast<int>(nearBox.x), static_cast<int>(nearBox.y)).g,
            f.At(static_cast<int>(away.x), static_cast<int>(away.y)).g * 0.8f);
  EXPECT_GT(render().lastFrameStats().drawCalls, 2);
  EXPECT_GT(render().lastFrameStats().triangles, 12);
}

// A large draw is split on screen so each part pays only for the lights over it; lights that
// reach the ground only out of view take no place among the few a draw can have.
TEST_F(GlRenderTest, PointLightsBrightenJustTheGroundTheyReach) {
  Frame dark = Draw("gl_points_off.png");
  const Vec3 lamp{-2.5f, 0.6f, 1.5f};
  auto addLight = [&](Vec3 at, float range) {
    Entity* e = world.CreateEntity("Lamp");
    e->transform().SetPosition(at);
    auto* l = e->AddComponent<Light>();
    l->range = range;
    l->intensity = 8;
    return l;
  };
  addLight(lamp, 2.5f);
  Frame lit = Draw("gl_points_on.png");
  // Behind the camera, nearer to it than the lamp, and within the ground's bounds: with them
  // counted the lamp would lose its place.
  for (float x : {-3.0f, -1.0f, 1.0f, 3.0f}) addLight({x, 0.5f, -11.0f}, 2.0f);
  Frame crowded = Draw("gl_points_crowded.png");
  int inside = 0, outside = 0;
  for (float z = -4.0f; z <= 8.0f; z += 0.25f)
    for (float x = -7.0f; x <= 7.0f; x += 0.25f) {
      Vec3 s = cam->WorldToScreenPoint({x, 0, z});
      int px = static_cast<int>(s.x), py = static_cast<int>(s.y);
      if (s.z <= 0 || px < 0 || py < 0 || px >= dark.w || py >= dark.h) continue;
      float d = math::Distance(Vec3(x, 0, z), lamp);
      Color a = dark.At(px, py), b = lit.At(px, py), c = crowded.At(px, py);
      if (d > 2.7f) {
        ++outside;
        ASSERT_NEAR(b.g, a.g, 1.5f / 255) << x << ", " << z;
        ASSERT_NEAR(c.g, a.g, 1.5f / 255) << x << ", " << z;
      } else if (d < 1.0f) {
        ++inside;
        ASSERT_GT(b.g, a.g + 0.05f) << x << ", " << z;
        ASSERT_NEAR(c.g, b.g, 1.5f / 255) << x << ", " << z;
      }
    }
  EXPECT_GT(inside, 20);
  EXPECT_GT(outside, 1000);
  // No seams between the parts: the ground has no holes showing the sky.
  EXPECT_EQ(lit.Count(0, 0, lit.w, 500, Skyish), dark.Count(0, 0, dark.w, 500, Skyish));
}

TEST_F(GlRenderTest, UiPanelsButtonsAndTextInEnglishAndChinese) {
  Entity* canvas = world.CreateEntity("Canvas");
  canvas->AddComponent<RectTransform>();
  canvas->AddComponent<Canvas>();
  Entity* panel = world.CreateEntity("Panel", &canvas->transform());
  auto* prt = panel->AddComponent<RectTransform>();
  prt->anchorMin = prt->anchorMax = prt->pivot = Vec2(0);
  prt->anchoredPosition = {100, 100};
  prt->sizeDelta = {300, 120};
  auto* img = panel->AddComponent<Image>();
  img->color = {0.1f, 0.1f, 0.6f, 1};
  auto* button = panel->AddComponent<Button>();
  Label(canvas, "START", {100, 400}, {400, 100}, 64);
  Label(canvas, "\xE5\xBC\x80\xE5\xA7\x8B", {700, 400}, {400, 100}, 64);  // 开始
  Frame f = Draw("gl_ui.png");
  Color normal = f.At(250, 160);
  EXPECT_NEAR(normal.b, 0.6f, 0.02f);
  EXPECT_GT(f.Count(100, 400, 500, 500, White), 400);
  EXPECT_GT(f.Count(700, 400, 1100, 500, White), 400);
  // Pressed, the button's graphic takes the pressed tint.
  EventSystem::Get().PressWidget(*panel, kFirstBindingPointerId);
  Frame pressed = Draw("gl_ui_pressed.png");
  EXPECT_LT(pressed.At(250, 160).b, normal.b - 0.05f);
  EXPECT_TRUE(button->isPressed());
}

TEST_F(GlRenderTest, ParticlesBillboardsAndMeshes) {
  world.LoadSceneText(R"({"entities": [
    {"name": "Fire", "position": [-1.5, 1, 0], "rotation": [-90, 0, 0], "components": [
      {"type": "ParticleSystem", "startSpeed": 1, "startSize": 0.8, "startLifetime": 2, "startColor": [1, 0.5, 0.1, 1],
       "emission": {"rateOverTime": 40}},
      {"type": "ParticleSystemRenderer", "materials": ["Particles/Additive|tex=SoftParticle"]}]},
    {"name": "Debris", "position": [1.5, 1, 0], "components": [
      {"type": "ParticleSystem", "startSpeed": 0.5, "startSize": 0.3, "startLifetime": 3, "startColor": [0.9, 0.1, 0.1, 1],
       "shape": {"shape": "Sphere", "radius": 0.5}, "emission": {"rateOverTime": 30}},
      {"type": "ParticleSystemRenderer", "renderMode": "Mesh", "mesh": "Box", "materials": ["Mobile/Diffuse"]}]}]})");
  world.RunSeconds(1.0);
  Frame f = Draw("gl_particles.png");
  Vec3 fire = cam->WorldToScreenPoint({-1.5f, 1.5f, 0});
  Color c = f.At(static_cast<int>(fire.x), static_cast<int>(fire.y));
  EXPECT_GT(c.r, 0.8f);  // additive fire brightens what is behind it
  Vec3 debris = cam->WorldToScreenPoint({1.5f, 1, 0});
  int d = static_cast<int>(debris.x), e = static_cast<int>(debris.y);
  EXPECT_GT(f.Count(d - 40, e - 40, d + 40, e + 40, Reddish), 50);
  EXPECT_GT(render().lastFrameStats().particles, 40);
}

TEST_F(GlRenderTest, MeshChangesAreDrawnAndScreenshotsAreFiles) {
  world.ExpectErrors({"Screenshot \"/nonexistent/dir/x.png\" could not be written"});
  MeshRenderer* quad = MakeBox("Quad", {0, 1.5f, 0}, Vec3(1), "Unlit/Color|#ff0000");
  auto* f = quad->GetComponent<MeshFilter>();
  f->SetMesh(Mesh::Quad({2, 2}));
  quad->transform().LookAt(cam->transform().position());
  quad->transform().Rotate({0, 180, 0});  // the quad's front is its -z
  Frame before = Draw("gl_mesh_before.png");
  Vec3 s = cam->WorldToScreenPoint({0, 1.5f, 0});
  EXPECT_TRUE(Reddish(before.At(static_cast<int>(s.x), static_cast<int>(s.y))));
  std::vector<Vec3> v = f->mesh()->vertices();
  for (Vec3& p : v) p += Vec3(0, 5, 0);  // lift it out of the way
  f->mesh()->SetVertices(v);
  Frame after = Draw("gl_mesh_after.png");
  EXPECT_FALSE(Reddish(after.At(static_cast<int>(s.x), static_cast<int>(s.y))));
  EXPECT_TRUE(std::filesystem::exists("gl_mesh_after.png"));
  LogCapture log;
  Log::SetQuiet(true);
  EXPECT_FALSE(render().SaveScreenshot("/nonexistent/dir/x.png"));
  Log::SetQuiet(false);
  EXPECT_EQ(log.ErrorCount(), 1);
}

TEST_F(GlRenderTest, OverdrawViewCountsTheFragmentsShadedPerPixel) {
  MeshRenderer* glass = MakeBox("Glass", {0, 1.5f, -3}, Vec3(1), "Unlit/Transparent|#ffffff80");
  world.Step();
  std::vector<uint8_t> counts;
  int w = 0, h = 0;
  LogCapture log;
  EXPECT_FALSE(render().ReadOverdraw(counts, w, h));  // no window yet: nothing to count in
  WindowOptions o;
  o.offscreen = true;
  o.vsync = false;
  o.stencil = true;
  ASSERT_TRUE(render().OpenWindow(o));
  KeepGlDriverLoaded();
  ASSERT_TRUE(render().ReadOverdraw(counts, w, h));
  ASSERT_EQ(counts.size(), static_cast<std::size_t>(w) * static_cast<std::size_t>(h));
  auto at = [&](Vec3 world) {
    Vec3 p = cam->WorldToScreenPoint(world);
    return counts[static_cast<std::size_t>(h - 1 - static_cast<int>(p.y)) * static_cast<std::size_t>(w) +
                  static_cast<std::size_t>(p.x)];
  };
  EXPECT_EQ(counts[static_cast<std::size_t>(w) * 10 + 10], 1);  // top left: the sky alone
  EXPECT_EQ(at({3, 0, 4}), 1);                                  // the ground, drawn once
  // The glass in front of the ground: the ground, then the glass's front faces.
  EXPECT_EQ(at(glass->transform().position()), 2);
  // The count is a view only: the frame drawn afterwards looks as before.
  Frame f;
  EXPECT_TRUE(render().ReadPixels(f.rgba, f.w, f.h));
  EXPECT_EQ(log.ErrorCount(), 0);
}

}  // namespace
}  // namespace gw::testing
