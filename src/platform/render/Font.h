#pragma once
// Text for the UI: glyphs rasterised on demand into one 8-bit atlas, and layout of UTF-8 text
// (wrapping, line breaks, alignment) inside a screen rectangle. The face is a TrueType font or
// collection (English and Chinese from one CJK face); when it cannot be loaded a built-in
// segment font still draws ASCII. CPU only: the GL backend uploads the atlas when it changes.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/core/Math.h"

namespace gw {

// One glyph as placed in the atlas. Offsets are from the pen position on the baseline, y up.
struct Glyph {
  int x = 0, y = 0, w = 0, h = 0;  // atlas pixels (rows from the top)
  float left = 0;                  // pen to the bitmap's left edge
  float top = 0;                   // baseline to the bitmap's top edge
  float advance = 0;
  bool found = false;              // the face has this character
};

// A glyph placed on screen: pixel rectangle (origin bottom left) and atlas texture coordinates.
struct GlyphQuad {
  Vec2 min, max;
  Vec2 uvMin, uvMax;
};

class FontAtlas {
 public:
  static constexpr int kAtlasSize = 1024;

  FontAtlas();
  ~FontAtlas();
  FontAtlas(const FontAtlas&) = delete;
  FontAtlas& operator=(const FontAtlas&) = delete;

  // Loads face `index` of a font file. On failure logs one error line and keeps the built-in
  // ASCII face. Returns whether the file's face is in use.
  bool Load(const std::string& path, int index = 0);
  // A second face for the characters the first one lacks (Chinese behind a Latin face). False,
  // with one error line, when it cannot be read; the first face goes on alone.
  bool LoadFallback(const std::string& path, int index = 0);
  bool hasTrueType() const;
  bool hasFallback() const { return fallback_ != nullptr; }

  const Glyph& GetGlyph(uint32_t codepoint, int pixelSize);
  float Ascent(int pixelSize) const;
  float LineHeight(int pixelSize) const;

  // Lays out `text` in the box from `boxMin` of `boxSize` (screen pixels, origin bottom left;
  // a width of 0 never wraps) and appends the glyph quads to `out`. `column` places the lines
  // left (0), centred (1) or right (2); `row` places the block at the top (0), middle (1) or
  // bottom (2) of the box.
  void Layout(std::string_view text, int pixelSize, Vec2 boxMin, Vec2 boxSize, int column, int row,
              std::vector<GlyphQuad>& out);
  // Width in pixels of one line of text (no wrapping).
  float MeasureLine(std::string_view text, int pixelSize);

  // The atlas image, rows from the top, and a version bumped on every change.
  const std::vector<uint8_t>& pixels() const { return pixels_; }
  uint64_t version() const { return version_; }
  // How many times the atlas filled up and was started again.
  int resets() const { return resets_; }

  static void DecodeUtf8(std::string_view text, std::vector<uint32_t>& out);

 private:
  struct Face;
  // Face `index` of a font file, or null with the reason in `why`.
  static std::unique_ptr<Face> ReadFace(const std::string& path, int index, std::string& why);
  // Reads a face into `slot`; one error line ending in `otherwise` when it cannot.
  bool Adopt(std::unique_ptr<Face>& slot, const std::string& path, int index, const char* otherwise);
  bool Place(int w, int h, int& x, int& y);
  void Reset();

  std::unique_ptr<Face> face_;
  std::unique_ptr<Face> fallback_;
  std::vector<uint8_t> pixels_;
  std::unordered_map<uint64_t, Glyph> glyphs_;
  int shelfX_ = 0, shelfY_ = 0, shelfH_ = 0;
  uint64_t version_ = 1;
  int resets_ = 0;
  struct Line {
    std::size_t begin, end;  // codepoints drawn, trailing spaces left off
    float width;
  };
  std::vector<uint32_t> codepoints_;  // scratch
  std::vector<Line> lines_;           // scratch of Layout
  std::vector<uint8_t> scratch_;
};

}  // namespace gw
