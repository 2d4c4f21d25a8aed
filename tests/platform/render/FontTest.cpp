#include <gtest/gtest.h>

#include "platform/core/Log.h"
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "platform/render/Font.h"
#include "platform/render/FontFinder.h"
#include "support/World.h"

namespace gw::testing {
namespace {

int Inked(const FontAtlas& f, const Glyph& g) {
  int n = 0;
  for (int y = g.y; y < g.y + g.h; ++y)
    for (int x = g.x; x < g.x + g.w; ++x) n += f.pixels()[static_cast<std::size_t>(y * FontAtlas::kAtlasSize + x)] > 128;
  return n;
}

TEST(FontTest, UiFontsFromFontconfigDrawEnglishAndChinese) {
  World world;
  FontAtlas font;
  FontFinder::LoadUiFonts(font);
  ASSERT_TRUE(font.hasTrueType());
  EXPECT_TRUE(font.hasFallback());  // a Latin face with a Chinese one behind it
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

// A machine with Latin fonts only: fontconfig's nearest match for Chinese is a Latin font, which
// must not be taken for a Chinese one.
TEST(FontTest, WithoutAChineseFontOneLineNamesThePackageAndEnglishStillDraws) {
  namespace fs = std::filesystem;
  const fs::path latinOnly = "/usr/share/fonts/truetype/dejavu";
  if (!fs::is_directory(latinOnly)) GTEST_SKIP() << "no DejaVu fonts (fonts-dejavu-core) to stand for a Latin-only machine";
  fs::path dir = fs::temp_directory_path() / ("gw-fonts-" + std::to_string(::getpid()));
  fs::create_directories(dir);
  std::ofstream(dir / "fonts.conf") << "<?xml version=\"1.0\"?>\n<fontconfig><dir>" << latinOnly.string()
                                    << "</dir><cachedir>" << (dir / "cache").string() << "</cachedir></fontconfig>\n";
  const char* before = std::getenv("FONTCONFIG_FILE");
  std::string saved = before ? before : "";
  ::setenv("FONTCONFIG_FILE", (dir / "fonts.conf").c_str(), 1);
  EXPECT_FALSE(FontFinder::Find(":lang=zh", 0x4E2D).has_value());
  {
    World world;
    world.ExpectErrors({"No Chinese font is installed"});
    LogCapture log;
    FontAtlas font;
    FontFinder::LoadUiFonts(font);
    EXPECT_EQ(log.ErrorCount(), 1);
    EXPECT_TRUE(log.Contains("install fonts-wqy-microhei or fonts-noto-cjk"));
    ASSERT_TRUE(font.hasTrueType());
    EXPECT_FALSE(font.hasFallback());
    const Glyph& s = font.GetGlyph('S', 32);
    EXPECT_TRUE(s.found);
    EXPECT_GT(Inked(font, s), 20);
    // Chinese leaves a gap: no "?" and no missing-glyph box.
    const Glyph& zhong = font.GetGlyph(0x4E2D, 32);
    EXPECT_FALSE(zhong.found);
    EXPECT_EQ(zhong.w * zhong.h, 0);
  }
  if (before)
    ::setenv("FONTCONFIG_FILE", saved.c_str(), 1);
  else
    ::unsetenv("FONTCONFIG_FILE");
  fs::remove_all(dir);
}

TEST(FontTest, LayoutAlignsWrapsAndBreaksLines) {
  World world;
  FontAtlas font;
  FontFinder::LoadUiFonts(font);
  ASSERT_TRUE(font.hasTrueType());
  std::vector<GlyphQuad> q;
  Vec2 boxMin(100, 100), boxSize(300, 80);
  font.Layout("START", 24, boxMin, boxSize, 1, 1, q);  // centred, middle
  ASSERT_EQ(q.size(), 5u);
  float left = q.front().min.x, right = q.back().max.x;
  EXPECT_NEAR((left + right) * 0.5f, boxMin.x + boxSize.x * 0.5f, 3.0f);
  for (const auto& g : q) {
    EXPECT_GT(g.min.y, boxMin.y);
    EXPECT_LT(g.max.y, boxMin.y + boxSize.y);
  }
  // Words wrap at spaces, ideographs anywhere, and '\n' always breaks.
  auto lines = [&](const char* text, float width) {
    q.clear();
    font.Layout(text, 20, {0, 0}, {width, 400}, 0, 0, q);  // left, top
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
  font.Layout("Score 12", 24, {0, 0}, {400, 50}, 0, 1, q);  // left, middle
  EXPECT_EQ(q.size(), 7u);  // every character but the space has ink
  EXPECT_GT(Inked(font, font.GetGlyph('S', 24)), 10);
  EXPECT_FALSE(font.GetGlyph(0x5F00, 24).found);
}

}  // namespace
}  // namespace gw::testing
