#pragma once
// The engine-owned input state. Sources (the window's event pump, ScriptedInput) call the Feed
// functions between frames; the frame reads the state through Input; OnEndFrame ends the
// one-frame transitions (down, up, deltas, ended touches).
//
// Pointers also reach the widgets: mouse buttons and touches are passed on to the UI event
// system as pointer presses, moves and releases, and every KeyBinding whose held state changes
// presses or releases its widget there, so the game sees the same widget events from a key, a
// gamepad, a mouse or a finger.
#include <array>
#include <bitset>
#include <cstdint>
#include <vector>

#include "platform/core/Engine.h"
#include "platform/core/Object.h"
#include "platform/input/Input.h"

namespace gw {

class KeyBinding;

class InputSystem final : public EngineSystem {
 public:
  InputSystem();

  // ---- sources ----
  void FeedKey(KeyCode key, bool down);
  void FeedMouseMove(Vec2 position);  // pixels, origin bottom left
  void FeedMouseButton(int button, bool down);
  void FeedMouseWheel(float steps);
  void FeedTouch(int fingerId, Vec2 position, TouchPhase phase);  // Began, Moved, Ended, Canceled
  void FeedGamepadConnected(bool connected);
  void FeedGamepadButton(GamepadButton b, bool down);
  void FeedGamepadAxis(GamepadAxis a, float value);
  void SetScreenSize(int width, int height);
  void SetFullscreen(bool on) { fullscreen_ = on; }
  // Lets go of everything held (window lost focus, tests).
  void ReleaseAll();
  // The window lost the focus: everything held is let go, then the bindings that ask for it
  // (the pause button) press and release their widgets, as a player's click would.
  void FeedFocusLost();

  // ---- state ----
  bool key(KeyCode k) const { return keys_[Index(k)]; }
  bool keyDown(KeyCode k) const { return keysDown_[Index(k)]; }
  bool keyUp(KeyCode k) const { return keysUp_[Index(k)]; }
  bool anyKey() const { return keys_.any(); }
  bool anyKeyDown() const { return keysDown_.any(); }
  bool mouseButton(int b) const { return ValidButton(b) && mouse_[b]; }
  bool mouseButtonDown(int b) const { return ValidButton(b) && mouseDown_[b]; }
  bool mouseButtonUp(int b) const { return ValidButton(b) && mouseUp_[b]; }
  Vec2 mousePosition() const { return mousePos_; }
  Vec2 mouseDelta() const { return mouseDelta_; }
  float wheel() const { return wheel_; }
  bool mousePresent() const { return mouseSeen_; }
  const std::vector<Touch>& touches() const { return touches_; }
  bool gamepadConnected() const { return gamepad_; }
  bool gamepadButton(GamepadButton b) const;
  bool gamepadButtonDown(GamepadButton b) const;
  float gamepadAxis(GamepadAxis a) const { return axes_[static_cast<std::size_t>(a)]; }
  int screenWidth() const { return width_; }
  int screenHeight() const { return height_; }
  bool fullscreen() const { return fullscreen_; }
  // The last press came from a key or a gamepad, not from a mouse button or a finger: the
  // on-screen driving buttons step back while a player drives with keys or a pad.
  bool keysInUse() const { return keysInUse_; }

  // ---- bindings ----
  void Add(KeyBinding* b);
  void Remove(KeyBinding* b);  // a held binding releases its widget (no click)
  bool IsBindingHeld(const KeyBinding& b) const;

  void OnEndFrame() override;

 private:
  static std::size_t Index(KeyCode k) { return static_cast<std::size_t>(k); }
  static constexpr int kMouseButtons = 3;  // left, right, middle
  static bool ValidButton(int b) { return b >= 0 && b < kMouseButtons; }
  static constexpr std::size_t kKeys = static_cast<std::size_t>(KeyCode::Count);
  static constexpr std::size_t kPad = static_cast<std::size_t>(GamepadButton::Count);
  static constexpr std::size_t kAxes = static_cast<std::size_t>(GamepadAxis::Count);
  std::bitset<kPad> PadButtons() const;  // real buttons and axes past half travel
  void RefreshBindings();

  std::bitset<kKeys> keys_, keysDown_, keysUp_;
  std::array<bool, kMouseButtons> mouse_{}, mouseDown_{}, mouseUp_{};
  Vec2 mousePos_{0};
  Vec2 mouseDelta_{0};
  float wheel_ = 0;
  bool mouseSeen_ = false;
  std::vector<Touch> touches_;
  bool gamepad_ = false;
  std::bitset<kPad> pad_, padPrev_;  // buttons held; all held as the last frame ended
  std::array<float, kAxes> axes_{};
  int width_;
  int height_;
  bool fullscreen_ = false;
  bool keysInUse_ = false;
  std::vector<KeyBinding*> bindings_;
  int nextBindingPointer_;
};

}  // namespace gw
