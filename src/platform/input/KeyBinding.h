#pragma once
// Keys and gamepad buttons that press the on-screen widget on this entity. Holding any of them
// presses the widget and letting go of all releases it, through the same pointer path a touch
// takes, so the game sees only widget events. Gamepad triggers and stick directions count as
// buttons past half travel.
#include <vector>

#include "platform/core/Component.h"
#include "platform/input/KeyCode.h"

namespace gw {

class KeyBinding final : public Component {
  GW_COMPONENT(KeyBinding, Component)

  std::vector<KeyCode> keys;
  std::vector<GamepadButton> gamepadButtons;
  // The window losing the focus clicks the widget too (the pause button: a player who switches
  // to another window comes back to a paused game).
  bool pressOnFocusLoss = false;

  // Held now (any listed key or button).
  bool held() const;
  // Whether the widget is pressed through this binding now.
  bool pressing() const { return pointerId_ != 0; }

  void OnEnable() override;
  void OnDisable() override;

  static void Reflect(TypeBuilder<KeyBinding>& t);

 private:
  friend class InputSystem;
  int pointerId_ = 0;     // the UI pointer id of the press in progress, 0 when released
  bool waitRelease_ = false;  // enabled while one of its keys was held: wait for a fresh press
};

}  // namespace gw
