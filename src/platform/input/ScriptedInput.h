#pragma once
// Input for tests and the autopilot, through the same state the window's events feed. Calls
// between frames are seen by the next frame.
#include "platform/core/Math.h"
#include "platform/input/Input.h"

namespace gw {

class ScriptedInput {
 public:
  static void PressKey(KeyCode key);
  static void ReleaseKey(KeyCode key);
  static void MovePointer(Vec2 screen);  // pixels, origin bottom left
  static void PressPointer(int button = 0);
  static void ReleasePointer(int button = 0);
  static void Scroll(float steps);
  static void BeginTouch(int fingerId, Vec2 screen);
  static void MoveTouch(int fingerId, Vec2 screen);
  static void EndTouch(int fingerId);
  static void PressGamepadButton(GamepadButton b);
  static void ReleaseGamepadButton(GamepadButton b);
  static void SetGamepadAxis(GamepadAxis a, float value);  // connects a gamepad if none
  static void ReleaseAll();
  static void LoseFocus();  // as the window losing the focus to another window
};

}  // namespace gw
