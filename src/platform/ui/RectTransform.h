#pragma once
// Layout of a widget inside its parent widget (or the whole screen under a Canvas).
//
// Units: anchors and pivot are fractions of the parent rect (0..1, origin bottom left);
// anchoredPosition and sizeDelta are canvas units, which are screen pixels times the canvas's
// scale factor (1 unless the canvas has a reference resolution). The entity's Transform plays no
// part in layout: widgets are axis-aligned rectangles.
//
//   anchor box   = parent.min + anchorMin * parent.size .. parent.min + anchorMax * parent.size
//   size         = anchor box size + sizeDelta
//   pivot point  = anchor box min + anchor box size * pivot + anchoredPosition
//   rect.min     = pivot point - size * pivot
#include "platform/core/Component.h"
#include "platform/core/Math.h"

namespace gw {

class Canvas;

// An axis-aligned rectangle in screen pixels.
struct ScreenRect {
  Vec2 min{0};
  Vec2 size{0};
  Vec2 max() const { return min + size; }
  Vec2 center() const { return min + size * 0.5f; }
  // Half-open on the far edges, so two widgets that touch never both take a pointer.
  bool Contains(Vec2 p) const { return p.x >= min.x && p.y >= min.y && p.x < min.x + size.x && p.y < min.y + size.y; }
  bool operator==(const ScreenRect&) const = default;
};

class RectTransform final : public Component {
  GW_COMPONENT(RectTransform, Component)

  Vec2 anchorMin{0.5f, 0.5f};
  Vec2 anchorMax{0.5f, 0.5f};
  Vec2 anchoredPosition{0};
  Vec2 sizeDelta{100, 100};
  Vec2 pivot{0.5f, 0.5f};

  // The rectangle this widget covers now, in screen pixels. Computed from the chain of parent
  // rect transforms up to the canvas; without a canvas above it the parent is the whole screen.
  ScreenRect screenRect() const;
  bool Contains(Vec2 screenPoint) const { return screenRect().Contains(screenPoint); }
  // The canvas this widget belongs to (nearest Canvas on this entity or above), or null.
  Canvas* canvas() const;

  // Convenience for code that builds widgets: stretch over the whole parent.
  void Stretch();

  static void Reflect(TypeBuilder<RectTransform>& t);
};

}  // namespace gw
