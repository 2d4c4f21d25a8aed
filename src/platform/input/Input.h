#pragma once
// The input facade the game reads: keys, mouse buttons, axes, the pointer, touches, gamepads and
// the screen size. State changes arrive between frames (from SDL's events or a scripted source)
// and are seen by every step of the next frame; "down" and "up" are true for that one frame.
#include <string_view>

#include "platform/core/Math.h"
#include "platform/input/KeyCode.h"

namespace gw {

enum class TouchPhase { Began, Moved, Stationary, Ended, Canceled };

struct Touch {
  int fingerId = 0;
  Vec2 position{0};       // pixels, origin bottom left
  Vec2 deltaPosition{0};  // since the last frame
  TouchPhase phase = TouchPhase::Began;
};

class Input {
 public:
  static bool GetKey(KeyCode key);
  static bool GetKeyDown(KeyCode key);
  static bool GetKeyUp(KeyCode key);
  static bool anyKey();
  static bool anyKeyDown();

  // 0 left, 1 right, 2 middle.
  static bool GetMouseButton(int button);
  static bool GetMouseButtonDown(int button);
  static bool GetMouseButtonUp(int button);
  // Pixels, origin bottom left, z 0.
  static Vec3 mousePosition();
  static Vec2 mouseScrollDelta();  // wheel steps this frame (y up)
  static bool mousePresent();

  // "Mouse X", "Mouse Y": pointer movement this frame × 0.1 per pixel; "Mouse ScrollWheel":
  // wheel steps × 0.1; "Horizontal", "Vertical": -1..1 from A/D and arrows, W/S and arrows,
  // and the left stick. An unknown name reads 0.
  static float GetAxis(std::string_view name);

  static int touchCount();
  static Touch GetTouch(int index);  // index in [0, touchCount())

  static bool gamepadConnected();
  static bool GetGamepadButton(GamepadButton b);
  static bool GetGamepadButtonDown(GamepadButton b);
  static float GetGamepadAxis(GamepadAxis a);  // sticks -1..1 (y up), triggers 0..1
};

class Screen {
 public:
  // The drawable size in pixels (the window's, or the engine's headless size).
  static int width();
  static int height();
  static bool fullScreen();
};

}  // namespace gw
