/*
 * Turns UTF-8 text into textured quads, drawing each character into one shared 8-bit atlas the
 * first time it is needed at a given size. Layout and MeasureLine decode the text into codepoints_
 * and ask GetGlyph for each character; on a cache miss GetGlyph renders into scratch_, lets Place
 * reserve a spot and copies the pixels there. Loading a face or running out of room goes through
 * Reset, which empties the cache, the image and the shelves together, so a Glyph reference holds
 * only until the next Reset. Each change to the image raises version_.
 */
#include "platform/render/Font.h"

#include <stb_truetype.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <fstream>

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wunused-function"
#pragma GCC diagnostic ignored "-Wsign-compare"
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#include <stb_easy_font.h>
#pragma GCC diagnostic pop

#include "platform/core/Log.h"

namespace gw {

struct FontAtlas::Face {
  std::vector<unsigned char> data;
  // stbtt_InitFont stores a pointer to data's bytes in here, so data must not be changed or freed
  // while the face is in use.
  stbtt_fontinfo info{};
  bool trueType = false;
  int ascent = 0, descent = 0, lineGap = 0;  // font units
};

// face_ is never null: it starts as an empty Face with trueType false, which selects the built-in
// segment font, and Adopt replaces it only with a face that loaded.
FontAtlas::FontAtlas() : face_(std::make_unique<Face>()), pixels_(static_cast<std::size_t>(kAtlasSize) * kAtlasSize, 0) {}
FontAtlas::~FontAtlas() = default;

bool FontAtlas::hasTrueType() const { return face_->trueType; }

std::unique_ptr<FontAtlas::Face> FontAtlas::ReadFace(const std::string& path, int index, std::string& why) {
  auto face = std::make_unique<Face>();
  std::ifstream in(path, std::ios::binary);
  if (in) face->data.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  if (face->data.empty()) {
    why = "could not be read";
    return nullptr;
  }
  // The offset is negative when the file has no face with this index; a plain font file, not a
  // collection, has just index 0.
  int offset = stbtt_GetFontOffsetForIndex(face->data.data(), index);
  if (offset < 0 || !stbtt_InitFont(&face->info, face->data.data(), offset)) {
    why = "face " + std::to_string(index) + " is not a TrueType face";
    return nullptr;
  }
  face->trueType = true;
  stbtt_GetFontVMetrics(&face->info, &face->ascent, &face->descent, &face->lineGap);
  return face;
}

bool FontAtlas::Adopt(std::unique_ptr<Face>& slot, const std::string& path, int index, const char* otherwise) {
  std::string why;
  auto face = ReadFace(path, index, why);
  if (!face) {
    Log::Error("Font \"" + path + "\" " + why + ": " + otherwise);
    return false;
  }
  // Reached only after a successful read, so a failed load leaves the slot's earlier face and the
  // atlas as they were.
  slot = std::move(face);
  Reset();  // glyphs already placed may have come from another face
  return true;
}

bool FontAtlas::Load(const std::string& path, int index) {
  return Adopt(face_, path, index, "text falls back to the built-in ASCII font (no Chinese)");
}

bool FontAtlas::LoadFallback(const std::string& path, int index) {
  return Adopt(fallback_, path, index, "characters the UI font lacks are not drawn");
}

void FontAtlas::Reset() {
  glyphs_.clear();
  std::fill(pixels_.begin(), pixels_.end(), 0);
  shelfX_ = shelfY_ = shelfH_ = 0;
  // resets_ is left alone here, since GetGlyph counts the times the atlas filled up and a font
  // load is not one of them.
  ++version_;
}

// Packs glyphs left to right on shelves as tall as their tallest glyph, and opens a new shelf
// below when the row is full. Bitmaps 30 wide take 31 pixels with the padding, so 33 fit in 1024
// and the 34th starts the next shelf. The empty pixel between neighbours keeps linear filtering
// from picking up the glyph next door.
bool FontAtlas::Place(int w, int h, int& x, int& y) {
  constexpr int kPad = 1;
  if (w + kPad > kAtlasSize || h + kPad > kAtlasSize) return false;
  if (shelfX_ + w + kPad > kAtlasSize) {
    shelfY_ += shelfH_ + kPad;
    shelfX_ = 0;
    shelfH_ = 0;
  }
  if (shelfY_ + h + kPad > kAtlasSize) return false;
  x = shelfX_;
  y = shelfY_;
  shelfX_ += w + kPad;
  shelfH_ = std::max(shelfH_, h);
  return true;
}

float FontAtlas::Ascent(int px) const {
  if (!face_->trueType) return 8.0f * static_cast<float>(px) / 12.0f;
  float s = stbtt_ScaleForPixelHeight(&face_->info, static_cast<float>(px));
  return static_cast<float>(face_->ascent) * s;
}

float FontAtlas::LineHeight(int px) const {
  if (!face_->trueType) return static_cast<float>(px);
  float s = stbtt_ScaleForPixelHeight(&face_->info, static_cast<float>(px));
  // descent is negative in font units, so subtracting it adds the part below the baseline: 1500 -
  // (-500) + 100 is 2100 units from line to line.
  return static_cast<float>(face_->ascent - face_->descent + face_->lineGap) * s;
}

const Glyph& FontAtlas::GetGlyph(uint32_t cp, int px) {
  px = std::clamp(px, 1, 256);
  // The size fills the upper 32 bits and the character the lower, so one character at two sizes
  // makes two entries.
  uint64_t key = (static_cast<uint64_t>(px) << 32) | cp;
  if (auto it = glyphs_.find(key); it != glyphs_.end()) return it->second;

  Glyph g;
  int w = 0, h = 0;
  scratch_.clear();
  if (face_->trueType) {
    const Face* face = face_.get();
    int index = stbtt_FindGlyphIndex(&face->info, static_cast<int>(cp));
    // Index 0 is the font's missing-glyph entry, so it sends the search to the second face. If
    // that lacks the character too, the first face stays chosen and supplies the advance of the
    // gap.
    if (index == 0 && cp != 0 && fallback_)
      if (int other = stbtt_FindGlyphIndex(&fallback_->info, static_cast<int>(cp)); other != 0) {
        face = fallback_.get();
        index = other;
      }
    g.found = index != 0 || cp == 0;
    // Sized by each face's own em, so a Chinese character sits with the Latin text around it.
    float s = stbtt_ScaleForPixelHeight(&face->info, static_cast<float>(px));
    int adv = 0, lsb = 0;
    stbtt_GetGlyphHMetrics(&face->info, index, &adv, &lsb);
    g.advance = static_cast<float>(adv) * s;
    int x0, y0, x1, y1;
    stbtt_GetGlyphBitmapBox(&face->info, index, s, s, &x0, &y0, &x1, &y1);
    w = x1 - x0;
    h = y1 - y0;
    // A character no face has leaves a gap, not the font's missing-glyph box: a row of boxes
    // (or of "?") reads as a broken game; the missing font was named once at start-up.
    if (!g.found) w = h = 0;
    g.left = static_cast<float>(x0);
    // stb_truetype counts y downwards from the baseline: a box from -12 to 3 is 15 rows high, with
    // its top 12 above the baseline.
    g.top = static_cast<float>(-y0);
    if (w > 0 && h > 0) {
      scratch_.assign(static_cast<std::size_t>(w) * static_cast<std::size_t>(h), 0);
      stbtt_MakeGlyphBitmap(&face->info, scratch_.data(), w, h, w, s, s, index);
    }
  } else {
    // The segment font: 7 units a cell, baseline near 8 units down, scaled to the size asked.
    float s = static_cast<float>(px) / 12.0f;
    g.found = cp >= 32 && cp < 127;
    uint32_t c = g.found ? cp : ' ';  // a gap, as for a TrueType face
    char text[2] = {static_cast<char>(c), 0};
    float quads[4 * 4 * 64];  // up to 64 segments, 4 vertices of (x, y, z, colour)
    int n = stb_easy_font_print(0, 0, text, nullptr, quads, sizeof(quads));
    g.advance = static_cast<float>(stb_easy_font_width(text)) * s + s;
    w = static_cast<int>(std::ceil(g.advance)) + 1;
    h = static_cast<int>(std::ceil(12.0f * s)) + 1;
    g.left = 0;
    g.top = 8.0f * s;
    if (n == 0) w = h = 0;  // a space: advance only
    scratch_.assign(static_cast<std::size_t>(w) * static_cast<std::size_t>(h), 0);
    for (int q = 0; q < n; ++q) {
      // Each quad is four vertices of four floats, so v[0] and v[1] are its first corner and v[8]
      // and v[9] the opposite one.
      const float* v = &quads[q * 16];
      int qx0 = static_cast<int>(std::floor(v[0] * s)), qy0 = static_cast<int>(std::floor(v[1] * s));
      int qx1 = static_cast<int>(std::ceil(v[8] * s)), qy1 = static_cast<int>(std::ceil(v[9] * s));
      for (int yy = std::max(qy0, 0); yy < std::min(qy1, h); ++yy)
        for (int xx = std::max(qx0, 0); xx < std::min(qx1, w); ++xx)
          scratch_[static_cast<std::size_t>(yy * w + xx)] = 255;
    }
  }
  if (w > 0 && h > 0) {
    int ax = 0, ay = 0;
    if (!Place(w, h, ax, ay)) {
      // Full: start the atlas again; what is on screen this frame may flicker once.
      Reset();
      ++resets_;
      // On an empty atlas this fails only for a bitmap too big for the atlas itself; such a glyph
      // is cached without pixels and just advances the pen.
      if (!Place(w, h, ax, ay)) w = h = 0;
    }
    if (w > 0) {
      for (int row = 0; row < h; ++row)
        std::copy_n(&scratch_[static_cast<std::size_t>(row * w)], w,
                    &pixels_[static_cast<std::size_t>((ay + row) * kAtlasSize + ax)]);
      g.x = ax;
      g.y = ay;
      g.w = w;
      g.h = h;
      ++version_;
    }
  }
  // Stored after any Reset above, which would otherwise drop it again. Blank and missing
  // characters are cached too, so they are looked up in the font once.
  return glyphs_.emplace(key, g).first->second;
}

void FontAtlas::DecodeUtf8(std::string_view s, std::vector<uint32_t>& out) {
  out.clear();
  for (std::size_t i = 0; i < s.size();) {
    auto c = static_cast<unsigned char>(s[i]);
    int len = c < 0x80 ? 1 : (c >> 5) == 0x6 ? 2 : (c >> 4) == 0xE ? 3 : (c >> 3) == 0x1E ? 4 : 0;
    if (len == 0 || i + static_cast<std::size_t>(len) > s.size()) {
      out.push_back(0xFFFD);
      ++i;
      continue;
    }
    // The mask strips the length bits of the lead byte: E4 B8 AD starts as 4, becomes 0x138 and
    // ends as 0x4E2D. A malformed byte gives 0xFFFD and decoding resumes at the next byte.
    uint32_t cp = len == 1 ? c : c & (0x7F >> len);
    bool ok = true;
    for (int k = 1; k < len; ++k) {
      auto cc = static_cast<unsigned char>(s[i + static_cast<std::size_t>(k)]);
      if ((cc & 0xC0) != 0x80) ok = false;
      cp = (cp << 6) | (cc & 0x3F);
    }
    if (!ok) {
      out.push_back(0xFFFD);
      ++i;
      continue;
    }
    out.push_back(cp);
    i += static_cast<std::size_t>(len);
  }
}

namespace {
// Chinese and Japanese text breaks between any two ideographs.
bool BreaksAnywhere(uint32_t cp) {
  return (cp >= 0x2E80 && cp <= 0x9FFF) || (cp >= 0xF900 && cp <= 0xFAFF) || (cp >= 0xFF00 && cp <= 0xFFEF) ||
         (cp >= 0x3000 && cp <= 0x303F);
}
}  // namespace

float FontAtlas::MeasureLine(std::string_view text, int px) {
  DecodeUtf8(text, codepoints_);
  float w = 0;
  for (uint32_t cp : codepoints_) w += GetGlyph(cp, px).advance;
  return w;
}

void FontAtlas::Layout(std::string_view text, int px, Vec2 boxMin, Vec2 boxSize, int col, int row,
                       std::vector<GlyphQuad>& out) {
  if (px <= 0 || text.empty()) return;
  DecodeUtf8(text, codepoints_);
  const auto& cps = codepoints_;
  // Kept between calls: text is laid out every drawn frame.
  std::vector<Line>& lines = lines_;
  lines.clear();
  float maxWidth = boxSize.x;
  std::size_t start = 0;
  // Equality is allowed so that text ending in a newline gets its empty last line: "a\n" makes two
  // lines, which counts for the block's height.
  while (start <= cps.size()) {
    std::size_t end = start;
    float width = 0;
    std::size_t lastBreak = std::string::npos;
    float widthAtBreak = 0;
    bool hardBreak = false;
    while (end < cps.size()) {
      uint32_t cp = cps[end];
      if (cp == '\n') {
        hardBreak = true;
        break;
      }
      float adv = GetGlyph(cp, px).advance;
      // Half a pixel of tolerance absorbs rounding in the summed advances. Requiring end > start
      // puts at least one character on each line, so a box narrower than a glyph cannot loop
      // forever. With 10-pixel characters and a width of 80, "hello world" overflows at the r and
      // goes back to the break after the space.
      if (maxWidth > 0 && width + adv > maxWidth + 0.5f && end > start && cp != ' ') {
        if (lastBreak != std::string::npos && lastBreak > start) {
          end = lastBreak;
          width = widthAtBreak;
        }
        break;
      }
      if (BreaksAnywhere(cp) && end > start) {
        lastBreak = end;
        widthAtBreak = width;
      }
      width += adv;
      ++end;
      if (cp == ' ' || BreaksAnywhere(cp)) {
        lastBreak = end;
        widthAtBreak = width;
      }
    }
    // Trailing spaces do not count for alignment.
    std::size_t visibleEnd = end;
    float visibleWidth = width;
    while (visibleEnd > start && cps[visibleEnd - 1] == ' ') {
      --visibleEnd;
      visibleWidth -= GetGlyph(' ', px).advance;
    }
    lines.push_back({start, visibleEnd, visibleWidth});
    if (end >= cps.size() && !hardBreak) break;
    start = hardBreak ? end + 1 : end;
    while (!hardBreak && start < cps.size() && cps[start] == ' ') ++start;  // a wrapped line starts at a word
    if (hardBreak && start > cps.size()) break;
  }

  float lineH = LineHeight(px);
  float total = lineH * static_cast<float>(lines.size());
  Vec2 boxMax = boxMin + boxSize, boxCenter = boxMin + boxSize * 0.5f;
  float top = row == 0 ? boxMax.y : row == 1 ? boxCenter.y + total * 0.5f : boxMin.y + total;
  float inv = 1.0f / static_cast<float>(kAtlasSize);
  for (std::size_t li = 0; li < lines.size(); ++li) {
    const Line& l = lines[li];
    float x = col == 0 ? boxMin.x : col == 1 ? boxCenter.x - l.width * 0.5f : boxMax.x - l.width;
    x = std::round(x);
    float baseline = std::round(top - Ascent(px) - lineH * static_cast<float>(li));
    for (std::size_t i = l.begin; i < l.end; ++i) {
      const Glyph& g = GetGlyph(cps[i], px);
      if (g.w > 0) {
        GlyphQuad q;
        q.min = {x + g.left, baseline + g.top - static_cast<float>(g.h)};
        q.max = {x + g.left + static_cast<float>(g.w), baseline + g.top};
        // The quad's lower edge takes the larger atlas row, because screen y grows upwards while
        // atlas rows run from the top.
        q.uvMin = {static_cast<float>(g.x) * inv, static_cast<float>(g.y + g.h) * inv};
        q.uvMax = {static_cast<float>(g.x + g.w) * inv, static_cast<float>(g.y) * inv};
        out.push_back(q);
      }
      x += g.advance;
    }
  }
}

}  // namespace gw
