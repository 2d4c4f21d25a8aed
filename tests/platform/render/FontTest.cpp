#include <gtest/gtest.h>

#include "platform/core/Log.h"
#include "platform/render/Font.h"
#include "support/World.h"

namespace gw::testing {
namespace {

int Inked(const FontAtlas& f, const Glyph& g) {
  int n = 0;
  for (int y = g.y; y < g.y + g.h; ++y)
    for (int x = g.x; x < g.x + g.w; ++x) n += f.pixels()[static_cast<std::size_t>(y * FontAtlas::kAtlasSize + x)] > 128;
  return n;
}

TEST(FontTest, CjkFaceDrawsEnglishAndChinese) {
  World world;
  FontAtlas font;
  ASSERT_TRUE(font.Load(FontAtlas::DefaultFontPath(), 0));
  for (uint32_t cp : {uint32_t('S'), uint32_t(0x5F00) /* 开 */, uint32_t(0x59CB) /* 始 */}) {
    const Glyph& g = font.GetGlyph(cp, 32);
    EXPECT_TRUE(g.found) << cp;
    EXPECT_GT(Inked(font, g), 20) << cp;
  }
  // Cached: the same glyph twice changes nothing.
  uint64_t v = font.version();
  font.GetGlyph('S', 32);
  EXPECT_EQ(font.version(), v);
}

TEST(FontTest, LayoutAlignsWrapsAndBreaksLines) {
  World world;
  FontAtlas font;
  ASSERT_TRUE(font.Load(FontAtlas::DefaultFontPath(), 0));
  std::vector<GlyphQuad> q;
  ScreenRect box{{100, 100}, {300, 80}};
  font.Layout("START", 24, box, TextAnchor::MiddleCenter, q);
  ASSERT_EQ(q.size(), 5u);
  float left = q.front().min.x, right = q.back().max.x;
  EXPECT_NEAR((left + right) * 0.5f, box.center().x, 3.0f);
  for (const auto& g : q) {
    EXPECT_GT(g.min.y, box.min.y);
    EXPECT_LT(g.max.y, box.max().y);
  }
  // Words wrap at spaces, ideographs anywhere, and '\n' always breaks.
  auto lines = [&](const char* text, float width) {
    q.clear();
    font.Layout(text, 20, ScreenRect{{0, 0}, {width, 400}}, TextAnchor::UpperLeft, q);
    std::vector<float> tops;
    for (const auto& g : q)
      if (tops.empty() || std::abs(tops.back() - g.max.y) > 8) tops.push_back(g.max.y);
    return tops.size();
  };
  EXPECT_EQ(lines("PLAY AGAIN", 400), 1u);
  EXPECT_EQ(lines("PLAY AGAIN", 70), 2u);
  EXPECT_EQ(lines("AB\nCD", 400), 2u);
  EXPECT_EQ(lines("\xE6\x9C\x80\xE9\xAB\x98\xE5\x88\x86\xE6\x95\xB0", 45), 2u);  // 最高分数, two per line
  // Broken UTF-8 becomes replacement characters instead of running off the end.
  std::vector<uint32_t> cps;
  FontAtlas::DecodeUtf8("A\xE6\x9C", cps);
  ASSERT_EQ(cps.size(), 3u);
  EXPECT_EQ(cps[1], 0xFFFDu);
}

TEST(FontTest, MissingFontIsOneErrorAndLatinStillDraws) {
  World world;
  world.ExpectErrors({"could not be read: text falls back to the built-in ASCII font"});
  LogCapture log;
  Log::SetQuiet(true);
  FontAtlas font;
  EXPECT_FALSE(font.Load("/nonexistent/font.ttc", 0));
  Log::SetQuiet(false);
  EXPECT_EQ(log.ErrorCount(), 1);
  EXPECT_TRUE(log.Contains("/nonexistent/font.ttc"));
  EXPECT_FALSE(font.hasTrueType());
  std::vector<GlyphQuad> q;
  font.Layout("Score 12", 24, ScreenRect{{0, 0}, {400, 50}}, TextAnchor::MiddleLeft, q);
  EXPECT_EQ(q.size(), 7u);  // every character but the space has ink
  EXPECT_GT(Inked(font, font.GetGlyph('S', 24)), 10);
  EXPECT_FALSE(font.GetGlyph(0x5F00, 24).found);
}

}  // namespace
}  // namespace gw::testing
