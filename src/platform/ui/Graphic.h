#pragma once
// Base of the visible widgets (Image, Text). Graphics are what the renderer draws and what the
// event system hit-tests; both walk the same draw list (EventSystem::CollectDrawList).
#include "platform/core/Component.h"
#include "platform/core/Math.h"

namespace gw {

class RectTransform;

class Graphic : public Component {
  GW_COMPONENT(Graphic, Component)

  Color color{1, 1, 1, 1};
  // Takes pointer presses. Images do by default, Text does not (a label on a button must not
  // swallow the button's presses).
  bool raycastTarget = true;

  // The rect transform on the same entity, or null (a graphic without one is neither drawn nor hit).
  RectTransform* rectTransform() const;

  static void Reflect(TypeBuilder<Graphic>& t);
};

}  // namespace gw
