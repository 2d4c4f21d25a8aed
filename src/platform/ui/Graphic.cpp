/*
 * Registers Graphic, reflects its two fields and finds its layout by looking up a component on
 * each call.
 */
#include "platform/ui/Graphic.h"

#include "platform/core/Entity.h"
#include "platform/ui/RectTransform.h"

namespace gw {

GW_REGISTER(Graphic)

void Graphic::Reflect(TypeBuilder<Graphic>& t) {
  t.Fields<&Graphic::color, &Graphic::raycastTarget>();
}

RectTransform* Graphic::rectTransform() const { return GetComponent<RectTransform>(); }

}  // namespace gw
