#pragma once
// A pressable widget. A press and a release over the same Button raise onClick (scene calls
// first, then listeners added in code). The renderer tints the entity's graphic with
// currentTint().
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Event.h"
#include "platform/core/Math.h"

namespace gw {

class Button final : public Component {
  GW_COMPONENT(Button, Component)

 public:
  Button() { pointers_.reserve(4); }  // a few fingers at once without growing during play

  bool interactable = true;
  Event onClick;
  Color normalColor{1, 1, 1, 1};
  Color pressedColor{0.78f, 0.78f, 0.78f, 1};
  Color disabledColor{0.78f, 0.78f, 0.78f, 0.5f};

  // True while at least one pointer holds it down (and it is interactable).
  bool isPressed() const { return !pointers_.empty(); }
  Color currentTint() const;
  // Raises onClick if the button is interactable, enabled and active. The event system calls it
  // on release; tests and bindings may too.
  void Press();

  void OnPointerDown(const PointerEventData&) override;
  void OnPointerUp(const PointerEventData&) override;
  void OnDisable() override;

  static void Reflect(TypeBuilder<Button>& t);

 private:
  std::vector<int> pointers_;  // ids of the pointers holding it
};

}  // namespace gw
