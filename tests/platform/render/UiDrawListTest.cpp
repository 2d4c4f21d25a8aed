// The UI's draw list, built without any GL: quads per widget in draw order, tints, and the
// batches they share.
#include <vector>

#include "RenderFixture.h"
#include "platform/render/UiDrawList.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/EventSystem.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"

namespace gw::testing {
namespace {

class UiDrawListTest : public RenderTest {
 protected:
  void SetUp() override {
    RenderTest::SetUp();
    canvas = world.CreateEntity("Canvas");
    canvas->AddComponent<RectTransform>();
    canvas->AddComponent<Canvas>();
  }
  Entity* Widget(const char* name, Vec2 min, Vec2 size) {
    Entity* e = world.CreateEntity(name, &canvas->transform());
    auto* rt = e->AddComponent<RectTransform>();
    rt->anchorMin = rt->anchorMax = rt->pivot = Vec2(0);
    rt->anchoredPosition = min;
    rt->sizeDelta = size;
    return e;
  }
  Image* MakeImage(const char* name, Vec2 min, const char* sprite = "") {
    auto* img = Widget(name, min, {120, 60})->AddComponent<Image>();
    img->sprite = sprite;
    return img;
  }
  Text* Label(const char* text, Vec2 min) {
    auto* t = Widget(text, min, {120, 60})->AddComponent<Text>();
    t->text = text;
    t->fontSize = 24;
    return t;
  }
  const UiDrawList& Build() {
    std::vector<Graphic*> graphics;
    world.engine().GetSystem<EventSystem>().CollectDrawList(graphics);
    list.Build(graphics);
    return list;
  }
  Entity* canvas = nullptr;
  UiDrawList list;
};

TEST_F(UiDrawListTest, QuadsShareABatchWhileTheyShareATexture) {
  for (int i = 0; i < 3; ++i) MakeImage("Button", {10.0f + 130.0f * static_cast<float>(i), 10}, "RoundedRect");
  for (int i = 0; i < 3; ++i) Label("GO", {10.0f + 130.0f * static_cast<float>(i), 10});
  const UiDrawList& l = Build();
  ASSERT_EQ(l.batches().size(), 2u);  // the three images, then the three labels
  const auto& images = l.batches()[0];
  const auto& glyphs = l.batches()[1];
  EXPECT_FALSE(images.font);
  ASSERT_NE(images.texture, nullptr);
  EXPECT_EQ(images.count % (9 * 6), 0u);  // a sliced image is nine quads
  EXPECT_TRUE(glyphs.font);
  EXPECT_EQ(glyphs.first, images.count);
  EXPECT_EQ(glyphs.count, 3u * 2u * 6u);  // "GO" three times
  EXPECT_EQ(glyphs.first + glyphs.count, l.vertices().size());
  // Another image after the labels opens a batch; plain images (no sprite) draw in white.
  MakeImage("Badge", {400, 10}, "Circle");
  MakeImage("Plain", {500, 10});
  const UiDrawList& more = Build();
  ASSERT_EQ(more.batches().size(), 4u);
  EXPECT_EQ(more.batches()[3].texture, nullptr);
  EXPECT_FALSE(more.batches()[3].font);
}

TEST_F(UiDrawListTest, QuadsKeepDrawOrderTintsAndSkipWhatIsClear) {
  Image* back = MakeImage("Back", {0, 0});
  back->color = Color{1, 0, 0, 1};
  Image* clear = MakeImage("Clear", {0, 0});
  clear->color = Color{1, 1, 1, 0};  // fully transparent: nothing to draw
  Image* disabled = MakeImage("Disabled", {20, 20});
  auto* button = disabled->entity().AddComponent<Button>();
  button->interactable = false;
  const UiDrawList& l = Build();
  ASSERT_EQ(l.quadCount(), 2);
  const auto& v = l.vertices();
  EXPECT_EQ(v[0].color[0], 255);  // the red one first: it lies underneath
  EXPECT_EQ(v[0].color[1], 0);
  // The disabled button is drawn in its disabled tint.
  Color t = button->disabledColor;
  EXPECT_EQ(v[6].color[3], static_cast<uint8_t>(std::lround(t.a * 255.0f)));
  EXPECT_EQ(v[6].color[0], static_cast<uint8_t>(std::lround(t.r * 255.0f)));
  EXPECT_EQ(v[6].pos[0], 20.0f);
  EXPECT_EQ(v[6].pos[1], 20.0f);
}

}  // namespace
}  // namespace gw::testing
