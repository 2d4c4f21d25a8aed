/*
 * Tracks which pointers hold the button, derives its tint from that, and raises the click.
 */
#include "platform/ui/Button.h"

#include "platform/core/Entity.h"
#include "platform/ui/PointerEventData.h"

namespace gw {

GW_REGISTER(Button)

void Button::Reflect(TypeBuilder<Button>& t) {
  t.Fields<&Button::interactable, &Button::onClick, &Button::normalColor, &Button::pressedColor,
      &Button::disabledColor>()
      .Methods<&Button::Press>();
}

Color Button::currentTint() const {
  // Tested first, so a button switched off while held shows disabledColor.
  if (!interactable) return disabledColor;
  return isPressed() ? pressedColor : normalColor;
}

void Button::Press() {
  if (!interactable || !isActiveAndEnabled()) return;
  onClick.Invoke();
}

void Button::OnPointerDown(const PointerEventData& data) {
  if (interactable) pointers_.push_back(data.pointerId);
}

void Button::OnPointerUp(const PointerEventData& data) {
  // Not gated on interactable: a button switched off mid-press must still lose the pointer.
  std::erase(pointers_, data.pointerId);
}

// A button hidden while held must not come back pressed.
void Button::OnDisable() { pointers_.clear(); }

}  // namespace gw
