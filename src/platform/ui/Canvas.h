#pragma once
// Root of a screen-space user interface: covers the whole screen and holds widgets below it.
// Canvases are drawn and hit-tested in order of sortingOrder (higher on top); equal orders keep
// scene order. A Canvas below another Canvas is only a container: the outermost one decides.
#include "platform/core/Component.h"
#include "platform/core/Math.h"

namespace gw {

struct ScreenRect;

class Canvas final : public Component {
  GW_COMPONENT(Canvas, Component)

  int sortingOrder = 0;
  // When x and y are above 0, canvas units are scaled so that this resolution maps onto the
  // screen: factor = (w / rx)^(1 - match) * (h / ry)^match. 0: one unit is one pixel.
  Vec2 referenceResolution{0, 0};
  float matchWidthOrHeight = 0.0f;  // 0 = width, 1 = height

  // Screen pixels per canvas unit.
  float scaleFactor() const;
  // The whole screen.
  ScreenRect screenRect() const;
  // True for a canvas with no Canvas above it.
  bool isRootCanvas() const;

  void OnEnable() override;   // joins the event system's list of canvases
  void OnDisable() override;

  static void Reflect(TypeBuilder<Canvas>& t);
};

}  // namespace gw
