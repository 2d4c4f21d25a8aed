#pragma once
// What a widget's components learn about a pointer press or release.
#include <array>

#include "platform/core/Math.h"
#include "platform/core/Reflect.h"

namespace gw {

class Entity;

enum class PointerButton { Left, Right, Middle };
template <>
struct EnumNames<PointerButton> {
  static constexpr std::array<const char*, 3> names{"Left", "Right", "Middle"};
};

// Pointer ids: touches use their finger number (0, 1, ...); the mouse uses one id per button;
// keyboard and gamepad bindings pick ids from kFirstBindingPointerId up.
inline constexpr int kMouseLeftPointerId = -1;
inline constexpr int kMouseRightPointerId = -2;
inline constexpr int kMouseMiddlePointerId = -3;
inline constexpr int kFirstBindingPointerId = 1000;

struct PointerEventData {
  Vec2 position{0};       // screen pixels, origin bottom left
  Vec2 pressPosition{0};  // where the press began
  int pointerId = kMouseLeftPointerId;
  PointerButton button = PointerButton::Left;
  // The widget entity that took the press (the entity whose components receive the events).
  Entity* target = nullptr;
};

}  // namespace gw
