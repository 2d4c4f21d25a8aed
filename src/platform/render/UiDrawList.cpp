#include "platform/render/UiDrawList.h"

#include <algorithm>
#include <cmath>

#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/data/Assets.h"
#include "platform/render/FontFinder.h"
#include "platform/render/RenderInternal.h"
#include "platform/render/Texture.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"

namespace gw {

UiDrawList::UiDrawList() {
  // The UI's faces, found through fontconfig: a Latin face, and a Chinese one behind it.
  FontFinder::LoadUiFonts(font_);
}

void UiDrawList::Build(const std::vector<Graphic*>& graphics) {
  int resets = font_.resets();
  BuildOnce(graphics);
  // The atlas filled up and started again while the labels were laid out: the glyphs placed
  // before that point elsewhere now. Once more with the fresh atlas, which has room for them.
  if (font_.resets() != resets) BuildOnce(graphics);
}

void UiDrawList::Use(bool font, const std::shared_ptr<Texture>& t) {
  if (!batches_.empty() && batches_.back().font == font && batches_.back().texture == t) return;
  Batch b;
  b.font = font;
  b.texture = t;
  b.first = static_cast<uint32_t>(vertices_.size());
  batches_.push_back(b);
}

void UiDrawList::Quad(Vec2 a, Vec2 b, Vec2 ua, Vec2 ub, Color c) {
  uint8_t col[4] = {ColorByte(c.r), ColorByte(c.g), ColorByte(c.b), ColorByte(c.a)};
  Vertex v[4] = {{{a.x, a.y}, {ua.x, ua.y}, {}},
                 {{a.x, b.y}, {ua.x, ub.y}, {}},
                 {{b.x, b.y}, {ub.x, ub.y}, {}},
                 {{b.x, a.y}, {ub.x, ua.y}, {}}};
  for (auto& x : v) std::copy_n(col, 4, x.color);
  for (int k : {0, 1, 2, 0, 2, 3}) vertices_.push_back(v[k]);
  batches_.back().count += 6;
}

std::shared_ptr<Texture> UiDrawList::SpriteTexture(const std::string& name) {
  auto it = sprites_.find(name);
  if (it != sprites_.end()) return it->second;
  std::shared_ptr<Texture> t;
  try {
    t = Engine::Get().assets().Load<Texture>(name);
  } catch (const DataError& e) {
    Log::Error("Sprite \"" + name + "\" not found: " + e.problem());
  }
  sprites_[name] = t;
  return t;
}

void UiDrawList::BuildOnce(const std::vector<Graphic*>& graphics) {
  vertices_.clear();
  batches_.clear();
  for (Graphic* g : graphics) {
    RectTransform* rt = g->rectTransform();
    if (!rt) continue;
    ScreenRect r = rt->screenRect();
    Color c = g->color;
    // A button tints the graphic on its own entity (pressed, disabled).
    if (const Button* b = g->GetComponent<Button>()) c = Multiply(c, b->currentTint());
    if (c.a <= 0.0f) continue;
    if (auto* img = dynamic_cast<Image*>(g)) {
      auto t = img->sprite.empty() ? nullptr : SpriteTexture(img->sprite);
      Vec2 a = r.min, bmax = r.max();
      if (t && img->preserveAspect && t->height() > 0 && r.size.y > 0) {
        float ta = static_cast<float>(t->width()) / static_cast<float>(t->height());
        float ra = r.size.x / r.size.y;
        Vec2 size = ta > ra ? Vec2(r.size.x, r.size.x / ta) : Vec2(r.size.y * ta, r.size.y);
        a = r.center() - size * 0.5f;
        bmax = a + size;
      }
      Use(false, t);
      if (t && t->sliceBorder > 0 && !img->preserveAspect) {
        // Nine-slice: corners keep their size (shrunk only when the rect is too small for them).
        float bx = std::min(static_cast<float>(t->sliceBorder), (bmax.x - a.x) * 0.5f);
        float by = std::min(static_cast<float>(t->sliceBorder), (bmax.y - a.y) * 0.5f);
        float ux = static_cast<float>(t->sliceBorder) / static_cast<float>(t->width());
        float uy = static_cast<float>(t->sliceBorder) / static_cast<float>(t->height());
        float xs[4] = {a.x, a.x + bx, bmax.x - bx, bmax.x}, ys[4] = {a.y, a.y + by, bmax.y - by, bmax.y};
        float us[4] = {0, ux, 1 - ux, 1}, vs[4] = {0, uy, 1 - uy, 1};
        for (int j = 0; j < 3; ++j)
          for (int i = 0; i < 3; ++i)
            if (xs[i + 1] > xs[i] && ys[j + 1] > ys[j])
              Quad({xs[i], ys[j]}, {xs[i + 1], ys[j + 1]}, {us[i], vs[j]}, {us[i + 1], vs[j + 1]}, c);
      } else {
        Quad(a, bmax, {0, 0}, {1, 1}, c);
      }
    } else if (auto* text = dynamic_cast<Text*>(g)) {
      if (text->text.empty()) continue;
      Canvas* canvas = rt->canvas();
      float scale = canvas ? canvas->scaleFactor() : 1.0f;
      int px = std::max(1, static_cast<int>(std::lround(static_cast<float>(text->fontSize) * scale)));
      glyphs_.clear();
      // The anchor's nine places, row by row from the top: column and row of the block.
      int anchor = static_cast<int>(text->alignment);
      font_.Layout(text->text, px, r.min, r.size, anchor % 3, anchor / 3, glyphs_);
      if (glyphs_.empty()) continue;
      Use(true, nullptr);
      if (text->outline && text->outlineWidth > 0) {
        // The glyphs in the rim's colour, shifted the eight ways, under the text itself.
        const float w = std::max(1.0f, text->outlineWidth * scale);
        Color rim = text->outlineColor;
        rim.a *= c.a;
        static constexpr float kDirs[8][2] = {{1, 0},           {-1, 0},          {0, 1},
                                              {0, -1},          {0.7071f, 0.7071f}, {-0.7071f, 0.7071f},
                                              {0.7071f, -0.7071f}, {-0.7071f, -0.7071f}};
        for (const auto& d : kDirs) {
          Vec2 off(d[0] * w, d[1] * w);
          for (const GlyphQuad& q : glyphs_) Quad(q.min + off, q.max + off, q.uvMin, q.uvMax, rim);
        }
      }
      for (const GlyphQuad& q : glyphs_) Quad(q.min, q.max, q.uvMin, q.uvMax, c);
    }
  }
}

}  // namespace gw
