#include "platform/ui/RectTransform.h"

#include "platform/core/Entity.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/EventSystem.h"

namespace gw {

GW_REGISTER(RectTransform)

void RectTransform::Reflect(TypeBuilder<RectTransform>& t) {
  t.Fields<&RectTransform::anchorMin, &RectTransform::anchorMax, &RectTransform::anchoredPosition,
      &RectTransform::sizeDelta, &RectTransform::pivot>();
}

Canvas* RectTransform::canvas() const {
  // The outermost canvas decides the scale, like the draw order.
  Canvas* found = nullptr;
  for (const Transform* t = &transform(); t; t = t->parent())
    if (auto* c = t->entity().GetComponent<Canvas>()) found = c;
  return found;
}

ScreenRect RectTransform::screenRect() const {
  // A root canvas always spans the screen, whatever rect transform it carries.
  Canvas* own = entity().GetComponent<Canvas>();
  if (own && own->isRootCanvas()) return own->screenRect();
  // The parent rect: the nearest rect transform above us, or the screen when a root canvas comes
  // first.
  ScreenRect parentRect{Vec2(0), EventSystem::Get().screenSize()};
  if (!own) {
    for (Transform* p = transform().parent(); p; p = p->parent()) {
      Entity& pe = p->entity();
      if (auto* c = pe.GetComponent<Canvas>(); c && c->isRootCanvas()) break;
      if (auto* rt = pe.GetComponent<RectTransform>()) {
        parentRect = rt->screenRect();
        break;
      }
    }
  }
  Canvas* c = canvas();
  float scale = c ? c->scaleFactor() : 1.0f;
  Vec2 boxMin = parentRect.min + anchorMin * parentRect.size;
  Vec2 boxSize = (anchorMax - anchorMin) * parentRect.size;
  Vec2 size = boxSize + sizeDelta * scale;
  Vec2 pivotPoint = boxMin + boxSize * pivot + anchoredPosition * scale;
  return ScreenRect{pivotPoint - size * pivot, size};
}

void RectTransform::Stretch() {
  anchorMin = Vec2(0);
  anchorMax = Vec2(1);
  anchoredPosition = Vec2(0);
  sizeDelta = Vec2(0);
}

}  // namespace gw
