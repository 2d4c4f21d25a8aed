/*
 * Checks where widgets land on the screen, in what order they are drawn and how they load from
 * scene text. The widget trees are built with the UiTest helpers or from JSON, then read back as
 * pixel rectangles, measured from the bottom left, or as a draw list. Some tests change the canvas
 * scale, the screen size or the sorting order halfway, so their later checks also show that no
 * stale layout or order is kept.
 */
#include "UiFixture.h"

namespace gw::testing {
namespace {

struct LayoutCase {
  const char* what;
  Vec2 anchorMin, anchorMax, pivot, position, size;
  ScreenRect expected;  // inside a 200 x 100 parent at (100, 50) on a 1280 x 720 screen
};

// Both axes follow the same rule: the size is the anchor span plus sizeDelta, and the pivot sits
// at the matching point between the anchors, moved by anchoredPosition. In the margins case the
// width is 200 - 20 = 180; the centre is at x = 200, so the left edge is 200 - 90 = 110.
TEST_F(UiTest, RectFollowsAnchorsPivotAndParent) {
  const LayoutCase cases[] = {
      {"centred", {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {20, 10}, {{190, 95}, {20, 10}}},
      {"bottom-left corner, offset", {0, 0}, {0, 0}, {0, 0}, {5, 6}, {20, 10}, {{105, 56}, {20, 10}}},
      {"top-right pivot at top-right anchor", {1, 1}, {1, 1}, {1, 1}, {0, 0}, {20, 10}, {{280, 140}, {20, 10}}},
      {"stretched with margins", {0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {-20, -10}, {{110, 55}, {180, 90}}},
      {"stretched across, fixed height at the top", {0, 1}, {1, 1}, {0.5f, 1}, {0, 0}, {0, 30}, {{100, 120}, {200, 30}}},
  };
  Entity* canvas = MakeCanvas();
  Entity* panel = MakeImage(canvas, "Panel", {100, 50}, {200, 100});
  for (const LayoutCase& c : cases) {
    SCOPED_TRACE(c.what);
    Entity* e = world.CreateEntity("W", &panel->transform());
    auto* rt = e->AddComponent<RectTransform>();
    rt->anchorMin = c.anchorMin;
    rt->anchorMax = c.anchorMax;
    rt->pivot = c.pivot;
    rt->anchoredPosition = c.position;
    rt->sizeDelta = c.size;
    EXPECT_EQ(rt->screenRect(), c.expected);
  }
}

TEST_F(UiTest, CanvasSpansTheScreenAndScalesToItsReferenceResolution) {
  Entity* canvas = MakeCanvas();
  EXPECT_EQ(canvas->GetComponent<RectTransform>()->screenRect(), (ScreenRect{{0, 0}, {1280, 720}}));

  // Authored for 640 x 360, shown on 1280 x 720: every canvas unit is two pixels.
  canvas->GetComponent<Canvas>()->referenceResolution = {640, 360};
  Entity* w = MakeImage(canvas, "W", {10, 20}, {30, 40});
  EXPECT_FLOAT_EQ(canvas->GetComponent<Canvas>()->scaleFactor(), 2.0f);
  // Position and size are both multiplied by the scale of 2, so (10, 20) becomes (20, 40) and (30,
  // 40) becomes (60, 80).
  EXPECT_EQ(w->GetComponent<RectTransform>()->screenRect(), (ScreenRect{{20, 40}, {60, 80}}));

  // A window of another size: the layout follows it.
  events().SetScreenSize({640, 360});
  EXPECT_FLOAT_EQ(canvas->GetComponent<Canvas>()->scaleFactor(), 1.0f);
  EXPECT_EQ(canvas->GetComponent<RectTransform>()->screenRect(), (ScreenRect{{0, 0}, {640, 360}}));
}

TEST_F(UiTest, RectEdgesAreHalfOpenSoNeighboursNeverShareAPoint) {
  ScreenRect r{{10, 10}, {20, 20}};
  EXPECT_TRUE(r.Contains({10, 10}));
  EXPECT_TRUE(r.Contains({29.9f, 29.9f}));
  EXPECT_FALSE(r.Contains({30, 15}));
  EXPECT_FALSE(r.Contains({15, 30}));
}

TEST_F(UiTest, DrawListIsBackToFrontAndSkipsWhatIsHidden) {
  Entity* back = MakeCanvas("Back", 0);
  Entity* front = MakeCanvas("Front", 5);
  Entity* a = MakeImage(back, "A", {0, 0}, {10, 10});
  Entity* b = MakeImage(back, "B", {0, 0}, {10, 10});
  Entity* hidden = MakeImage(back, "Hidden", {0, 0}, {10, 10});
  Entity* child = MakeImage(a, "AChild", {0, 0}, {5, 5});
  Entity* top = MakeImage(front, "Top", {0, 0}, {10, 10});
  hidden->SetActive(false);
  std::vector<Graphic*> list;
  events().CollectDrawList(list);
  std::vector<std::string> names;
  for (Graphic* g : list) names.push_back(g->entity().name);
  // The walk is depth first: a child follows its parent but precedes the parent's next sibling.
  // The canvas with sortingOrder 5 comes after the whole of the one with 0.
  EXPECT_EQ(names, (std::vector<std::string>{"A", "AChild", "B", "Top"}));
  (void)b, (void)child, (void)top;

  front->GetComponent<Canvas>()->sortingOrder = -1;  // now drawn first
  // The vector still holds the four names' entries from the first call, so the check below also
  // needs this call to replace the contents, not append to them.
  events().CollectDrawList(list);
  ASSERT_FALSE(list.empty());
  EXPECT_EQ(list.front()->entity().name, "Top");
}

TEST_F(UiTest, WidgetsLoadFromSceneData) {
  world.LoadSceneText(R"({"entities": [
    {"name": "Canvas", "components": [{"type": "RectTransform"}, {"type": "Canvas", "sortingOrder": 3}],
     "children": [
       {"name": "Label", "components": [
         {"type": "RectTransform", "anchorMin": [0, 1], "anchorMax": [0, 1], "pivot": [0, 1],
          "anchoredPosition": [8, -8], "sizeDelta": [200, 40]},
         {"type": "Text", "text": "Scores: 0", "fontSize": 28, "alignment": "MiddleLeft", "color": "#ff0000"}]},
       {"name": "Btn", "components": [{"type": "RectTransform"}, {"type": "Image", "sprite": "pause"},
                                       {"type": "Button", "interactable": false}]}]}]})");
  Entity* label = world.scene().FindActiveEntity("Label");
  ASSERT_NE(label, nullptr);
  Text* t = label->GetComponent<Text>();
  EXPECT_EQ(t->text, "Scores: 0");
  EXPECT_EQ(t->fontSize, 28);
  EXPECT_EQ(t->alignment, TextAnchor::MiddleLeft);
  EXPECT_EQ(t->color, (Color{1, 0, 0, 1}));
  // The scene text does not set this field, so the check is on the value a Text has by default.
  EXPECT_FALSE(t->raycastTarget);
  // Anchor and pivot are both the top-left corner. It lies at y = 720 - 8 = 712, and a height of
  // 40 puts the bottom edge at 672.
  EXPECT_EQ(label->GetComponent<RectTransform>()->screenRect(), (ScreenRect{{8, 672}, {200, 40}}));
  Entity* btn = world.scene().FindActiveEntity("Btn");
  EXPECT_EQ(btn->GetComponent<Image>()->sprite, "pause");
  EXPECT_EQ(btn->GetComponent<Button>()->currentTint(), btn->GetComponent<Button>()->disabledColor);
}

}  // namespace
}  // namespace gw::testing
