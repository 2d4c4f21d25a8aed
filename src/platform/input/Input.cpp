/*
 * Answers the game's input queries by forwarding each call to the engine's InputSystem, which
 * holds all the state; nothing is cached here, so two reads between the same state changes agree.
 * Sys() looks the system up through Engine::Get() on every call, so an engine must exist before
 * any of these functions is used. Only GetAxis and GetTouch add logic of their own: scaling and
 * mixing of sources in the first, a range check in the second.
 */
#include "platform/input/Input.h"

#include <algorithm>

#include "platform/input/InputSystem.h"

namespace gw {

namespace {
InputSystem& Sys() { return Engine::Get().GetSystem<InputSystem>(); }
}  // namespace

bool Input::GetKey(KeyCode key) { return Sys().key(key); }
bool Input::GetKeyDown(KeyCode key) { return Sys().keyDown(key); }
bool Input::GetKeyUp(KeyCode key) { return Sys().keyUp(key); }
bool Input::anyKey() { return Sys().anyKey(); }
bool Input::anyKeyDown() { return Sys().anyKeyDown(); }
bool Input::GetMouseButton(int button) { return Sys().mouseButton(button); }
bool Input::GetMouseButtonDown(int button) { return Sys().mouseButtonDown(button); }
bool Input::GetMouseButtonUp(int button) { return Sys().mouseButtonUp(button); }
Vec3 Input::mousePosition() { return Vec3(Sys().mousePosition(), 0); }
Vec2 Input::mouseScrollDelta() { return {0, Sys().wheel()}; }
bool Input::mousePresent() { return Sys().mousePresent(); }

// Opposite keys cancel and two keys for the same side count once: A with LeftArrow gives -1, A
// with D gives 0. The stick is added before the clamp, so D with the stick at 0.5 makes 1.5 and
// reads 1. The mouse and wheel axes are not clamped: 30 pixels read 3.
float Input::GetAxis(std::string_view name) {
  InputSystem& s = Sys();
  auto keyAxis = [&s](KeyCode neg1, KeyCode neg2, KeyCode pos1, KeyCode pos2) {
    float v = 0;
    if (s.key(neg1) || s.key(neg2)) v -= 1;
    if (s.key(pos1) || s.key(pos2)) v += 1;
    return v;
  };
  if (name == "Mouse X") return s.mouseDelta().x * 0.1f;
  if (name == "Mouse Y") return s.mouseDelta().y * 0.1f;
  if (name == "Mouse ScrollWheel") return s.wheel() * 0.1f;
  if (name == "Horizontal")
    return std::clamp(keyAxis(KeyCode::A, KeyCode::LeftArrow, KeyCode::D, KeyCode::RightArrow) +
                          s.gamepadAxis(GamepadAxis::LeftX),
                      -1.0f, 1.0f);
  if (name == "Vertical")
    return std::clamp(keyAxis(KeyCode::S, KeyCode::DownArrow, KeyCode::W, KeyCode::UpArrow) +
                          s.gamepadAxis(GamepadAxis::LeftY),
                      -1.0f, 1.0f);
  return 0.0f;
}

int Input::touchCount() { return static_cast<int>(Sys().touches().size()); }
// An index out of range gives a default Touch, whose finger 0 and phase Began look like a real
// one.
Touch Input::GetTouch(int index) {
  const auto& t = Sys().touches();
  if (index < 0 || static_cast<std::size_t>(index) >= t.size()) return {};
  return t[static_cast<std::size_t>(index)];
}

bool Input::gamepadConnected() { return Sys().gamepadConnected(); }
bool Input::GetGamepadButton(GamepadButton b) { return Sys().gamepadButton(b); }
bool Input::GetGamepadButtonDown(GamepadButton b) { return Sys().gamepadButtonDown(b); }
float Input::GetGamepadAxis(GamepadAxis a) { return Sys().gamepadAxis(a); }

int Screen::width() { return Sys().screenWidth(); }
int Screen::height() { return Sys().screenHeight(); }
bool Screen::fullScreen() { return Sys().fullscreen(); }

}  // namespace gw
