#pragma once
// Keyboard keys and gamepad buttons as the game names them.
#include <array>
#include <cstdint>

#include "platform/core/Reflect.h"

namespace gw {

enum class KeyCode : uint16_t {
  None,
  A, B, C, D, E, F, G, H, I, J, K, L, M, N, O, P, Q, R, S, T, U, V, W, X, Y, Z,
  Alpha0, Alpha1, Alpha2, Alpha3, Alpha4, Alpha5, Alpha6, Alpha7, Alpha8, Alpha9,
  Space, Return, Escape, Tab, Backspace, Delete,
  UpArrow, DownArrow, LeftArrow, RightArrow,
  LeftShift, RightShift, LeftControl, RightControl, LeftAlt, RightAlt,
  F1, F2, F3, F4, F5, F6, F7, F8, F9, F10, F11, F12,
  Count
};
template <>
struct EnumNames<KeyCode> {
  static constexpr std::array<const char*, static_cast<std::size_t>(KeyCode::Count)> names{
      "None", "A", "B", "C", "D", "E", "F", "G", "H", "I", "J", "K", "L", "M", "N", "O", "P", "Q",
      "R", "S", "T", "U", "V", "W", "X", "Y", "Z", "Alpha0", "Alpha1", "Alpha2", "Alpha3", "Alpha4",
      "Alpha5", "Alpha6", "Alpha7", "Alpha8", "Alpha9", "Space", "Return", "Escape", "Tab",
      "Backspace", "Delete", "UpArrow", "DownArrow", "LeftArrow", "RightArrow", "LeftShift",
      "RightShift", "LeftControl", "RightControl", "LeftAlt", "RightAlt", "F1", "F2", "F3", "F4",
      "F5", "F6", "F7", "F8", "F9", "F10", "F11", "F12"};
};

// Gamepad controls as buttons. Stick directions and triggers count as held past half travel,
// so a binding can list "LeftStickLeft" next to the key A.
enum class GamepadButton : uint8_t {
  South, East, West, North,  // A B X Y on an Xbox layout
  Back, Guide, Start,
  LeftStick, RightStick, LeftShoulder, RightShoulder,
  DPadUp, DPadDown, DPadLeft, DPadRight,
  LeftTrigger, RightTrigger,
  LeftStickLeft, LeftStickRight, LeftStickUp, LeftStickDown,
  Count
};
template <>
struct EnumNames<GamepadButton> {
  static constexpr std::array<const char*, static_cast<std::size_t>(GamepadButton::Count)> names{
      "South", "East", "West", "North", "Back", "Guide", "Start", "LeftStick", "RightStick",
      "LeftShoulder", "RightShoulder", "DPadUp", "DPadDown", "DPadLeft", "DPadRight",
      "LeftTrigger", "RightTrigger", "LeftStickLeft", "LeftStickRight", "LeftStickUp",
      "LeftStickDown"};
};

enum class GamepadAxis : uint8_t { LeftX, LeftY, RightX, RightY, LeftTrigger, RightTrigger, Count };

}  // namespace gw
