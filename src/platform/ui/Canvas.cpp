/*
 * Computes the canvas scale from the screen size EventSystem reports, and keeps the canvas on that
 * system's list while it is enabled.
 */
#include "platform/ui/Canvas.h"

#include <cmath>

#include "platform/core/Entity.h"
#include "platform/ui/EventSystem.h"
#include "platform/ui/RectTransform.h"

namespace gw {

GW_REGISTER(Canvas)

void Canvas::Reflect(TypeBuilder<Canvas>& t) {
  t.Fields<&Canvas::sortingOrder, &Canvas::referenceResolution, &Canvas::matchWidthOrHeight>();
}

float Canvas::scaleFactor() const {
  // Written as a negated test so that NaN also falls back to 1.
  if (!(referenceResolution.x > 0.0f && referenceResolution.y > 0.0f)) return 1.0f;
  Vec2 screen = EventSystem::Get().screenSize();
  float m = math::Clamp01(matchWidthOrHeight);
  // Blend in log space so that halving one side and doubling the other cancels out.
  float logW = std::log2(screen.x / referenceResolution.x);
  float logH = std::log2(screen.y / referenceResolution.y);
  // Screen 3840x1080 against 1920x1080 with match 0.5: logs 1 and 0, blend 0.5, factor about 1.41.
  return std::exp2(logW * (1.0f - m) + logH * m);
}

ScreenRect Canvas::screenRect() const { return ScreenRect{Vec2(0), EventSystem::Get().screenSize()}; }

bool Canvas::isRootCanvas() const {
  // Starts at the parent, so this canvas does not find itself.
  for (Transform* p = transform().parent(); p; p = p->parent())
    if (p->entity().GetComponent<Canvas>()) return false;
  return true;
}

void Canvas::OnEnable() { EventSystem::Get().AddCanvas(this); }
void Canvas::OnDisable() { EventSystem::Get().RemoveCanvas(this); }

}  // namespace gw
