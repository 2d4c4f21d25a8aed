#pragma once
// What the UI draws this frame, worked out on the CPU alone: a quad per image (nine for a sliced
// one), a quad per glyph of every label, tinted by their buttons, in the event system's draw
// order. Quads share a batch while they use the same texture (an image's, or the font atlas for
// glyphs). A backend uploads the vertices once and draws the batches.
// (One batch for the whole HUD, with the shader reading the font atlas beside the image, drew
// the same pixels for fewer draw calls but measured no faster on llvmpipe: every UI fragment
// then paid for the choice between two textures.)
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/Math.h"
#include "platform/render/Font.h"

namespace gw {

class Graphic;
class Texture;

class UiDrawList {
 public:
  // A corner of a quad in screen pixels (origin bottom left).
  struct Vertex {
    float pos[2];
    float uv[2];
    uint8_t color[4];
  };
  // Vertices [first, first + count) drawn with one texture: the font atlas (its coverage as
  // alpha) for glyphs, else an image's (null: plain white).
  struct Batch {
    bool font = false;
    std::shared_ptr<Texture> texture;
    uint32_t first = 0, count = 0;
  };

  UiDrawList();

  // Replaces the list with the quads of `graphics` (back to front). No heap use once the lists
  // have grown, new glyphs and sprites aside.
  void Build(const std::vector<Graphic*>& graphics);

  const std::vector<Vertex>& vertices() const { return vertices_; }
  const std::vector<Batch>& batches() const { return batches_; }
  int quadCount() const { return static_cast<int>(vertices_.size() / 6); }
  // The atlas the glyph quads refer to, as it stands after Build.
  FontAtlas& font() { return font_; }

 private:
  void BuildOnce(const std::vector<Graphic*>& graphics);
  // The open batch if it draws with this texture, else a new one.
  void Use(bool font, const std::shared_ptr<Texture>& t);
  void Quad(Vec2 min, Vec2 max, Vec2 uvMin, Vec2 uvMax, Color c);
  std::shared_ptr<Texture> SpriteTexture(const std::string& name);

  FontAtlas font_;
  std::vector<Vertex> vertices_;
  std::vector<Batch> batches_;
  std::vector<GlyphQuad> glyphs_;
  std::map<std::string, std::shared_ptr<Texture>> sprites_;
};

}  // namespace gw
