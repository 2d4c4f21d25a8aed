/*
 * Keeps the input state and turns raw source events into held flags, one-frame edges and widget
 * presses. Mouse buttons and touches go straight to the event system under their own pointer ids,
 * while key and gamepad changes run RefreshBindings, which compares each binding's held state with
 * the press it has in progress. Key and mouse edges are recorded as events arrive, but gamepad
 * edges come from comparing the present buttons with those saved by the last OnEndFrame. That call
 * therefore has to close each frame, after the game has read the state.
 */
#include "platform/input/InputSystem.h"

#include <algorithm>
#include <cmath>

#include "platform/core/Entity.h"
#include "platform/input/KeyBinding.h"
#include "platform/ui/EventSystem.h"
#include "platform/ui/PointerEventData.h"

namespace gw {

namespace {
// Each mouse button is a pointer of its own, counted downwards from the left one, so button 2 has
// the id kMouseLeftPointerId - 2.
int MousePointerId(int button) { return kMouseLeftPointerId - button; }
PointerButton ToPointerButton(int button) {
  return button == 1 ? PointerButton::Right : button == 2 ? PointerButton::Middle : PointerButton::Left;
}
// A finger still on the glass (an ended or cancelled one stays listed until the frame ends).
bool Live(const Touch& t) { return t.phase != TouchPhase::Ended && t.phase != TouchPhase::Canceled; }
// Null without an engine; the Feed functions then still update the state and just skip the
// widgets.
EventSystem* Events() {
  Engine* e = Engine::TryGet();
  return e ? &e->GetSystem<EventSystem>() : nullptr;
}
}  // namespace

InputSystem::InputSystem()
    : width_(Engine::Get().options().screenWidth),
      height_(Engine::Get().options().screenHeight),
      nextBindingPointer_(kFirstBindingPointerId) {
  // Bindings join when their panels first show (the pause screen's among them), mid-play.
  bindings_.reserve(64);
}

// Repeats of the present state are dropped, so a key held down marks keysDown_ once. A key pressed
// and let go between two frames ends up not held, yet with both its down and up flags set.
void InputSystem::FeedKey(KeyCode key, bool down) {
  std::size_t i = Index(key);
  if (key == KeyCode::None || i >= kKeys || keys_[i] == down) return;
  keys_[i] = down;
  (down ? keysDown_ : keysUp_)[i] = true;
  if (down) keysInUse_ = true;
  RefreshBindings();
}

void InputSystem::FeedMouseMove(Vec2 position) {
  // Moves within a frame add up: from x 10 to 14 and then to 20 gives a delta of 10.
  mouseDelta_ += position - mousePos_;
  if (!mouseSeen_) mouseDelta_ = Vec2(0);  // the first sighting is no movement
  mouseSeen_ = true;
  mousePos_ = position;
  // With two buttons held, the move is sent twice, once for each button's pointer.
  if (EventSystem* ev = Events())
    for (int b = 0; b < kMouseButtons; ++b)
      if (mouse_[static_cast<std::size_t>(b)]) ev->PointerMove(MousePointerId(b), position);
}

void InputSystem::FeedMouseButton(int button, bool down) {
  if (!ValidButton(button)) return;
  auto b = static_cast<std::size_t>(button);
  if (mouse_[b] == down) return;
  mouse_[b] = down;
  (down ? mouseDown_ : mouseUp_)[b] = true;
  mouseSeen_ = true;
  if (down) keysInUse_ = false;
  if (EventSystem* ev = Events()) {
    if (down)
      ev->PointerDown(MousePointerId(button), mousePos_, ToPointerButton(button));
    else
      ev->PointerUp(MousePointerId(button), mousePos_);
  }
}

void InputSystem::FeedMouseWheel(float steps) { wheel_ += steps; }

void InputSystem::FeedTouch(int fingerId, Vec2 position, TouchPhase phase) {
  // Only live touches match, so a finger id that ended and came down again within one frame gets a
  // second entry, and the ended one stays readable.
  auto it = std::find_if(touches_.begin(), touches_.end(), [&](const Touch& t) { return t.fingerId == fingerId && Live(t); });
  EventSystem* ev = Events();
  if (phase == TouchPhase::Began) {
    if (it != touches_.end()) return;  // already down: a duplicate begin
    touches_.push_back({fingerId, position, Vec2(0), TouchPhase::Began});
    keysInUse_ = false;
    if (ev) ev->PointerDown(fingerId, position);
    return;
  }
  if (it == touches_.end()) return;  // a move or end of a finger we never saw go down
  it->deltaPosition += position - it->position;
  it->position = position;
  if (phase == TouchPhase::Moved || phase == TouchPhase::Stationary) {
    // A finger that moves in the frame it came down stays Began, or the game would miss the start
    // of the touch.
    if (it->phase != TouchPhase::Began) it->phase = TouchPhase::Moved;
    if (ev) ev->PointerMove(fingerId, position);
  } else {
    it->phase = phase;
    if (ev) ev->PointerUp(fingerId, position);
  }
}

void InputSystem::FeedGamepadConnected(bool connected) {
  if (gamepad_ == connected) return;
  gamepad_ = connected;
  // The state is cleared before RefreshBindings runs, so bindings held through the pad see it
  // released and let go of their widgets.
  if (!connected) {
    // A pulled controller lets go of everything it held.
    pad_.reset();
    axes_.fill(0);
  }
  RefreshBindings();
}

void InputSystem::FeedGamepadButton(GamepadButton b, bool down) {
  auto i = static_cast<std::size_t>(b);
  if (i >= kPad) return;
  // Any button or axis event proves that a pad is there, even if no connect event came first.
  gamepad_ = true;
  pad_[i] = down;
  if (down) keysInUse_ = true;
  RefreshBindings();
}

void InputSystem::FeedGamepadAxis(GamepadAxis a, float value) {
  auto i = static_cast<std::size_t>(a);
  if (i >= kAxes) return;
  gamepad_ = true;
  bool trigger = a == GamepadAxis::LeftTrigger || a == GamepadAxis::RightTrigger;
  // A value that is not finite becomes 0, since clamp would let NaN through. Triggers have no
  // negative side: -0.3 is stored as 0 for a trigger and as -0.3 for a stick.
  axes_[i] = std::isfinite(value) ? std::clamp(value, trigger ? 0.0f : -1.0f, 1.0f) : 0.0f;
  if (std::abs(axes_[i]) > 0.5f) keysInUse_ = true;  // past the travel that presses a binding
  RefreshBindings();
}

// Adds the analog controls to the real buttons. The comparison is strict: LeftX at 0.5 holds
// nothing, at 0.6 it holds LeftStickRight.
std::bitset<InputSystem::kPad> InputSystem::PadButtons() const {
  std::bitset<kPad> b = pad_;
  auto set = [&b](GamepadButton g, bool on) {
    if (on) b[static_cast<std::size_t>(g)] = true;
  };
  auto axis = [this](GamepadAxis a) { return axes_[static_cast<std::size_t>(a)]; };
  set(GamepadButton::LeftTrigger, axis(GamepadAxis::LeftTrigger) > 0.5f);
  set(GamepadButton::RightTrigger, axis(GamepadAxis::RightTrigger) > 0.5f);
  set(GamepadButton::LeftStickLeft, axis(GamepadAxis::LeftX) < -0.5f);
  set(GamepadButton::LeftStickRight, axis(GamepadAxis::LeftX) > 0.5f);
  set(GamepadButton::LeftStickUp, axis(GamepadAxis::LeftY) > 0.5f);
  set(GamepadButton::LeftStickDown, axis(GamepadAxis::LeftY) < -0.5f);
  return b;
}

bool InputSystem::gamepadButton(GamepadButton b) const {
  auto i = static_cast<std::size_t>(b);
  return i < kPad && PadButtons()[i];
}

// True while the button is held now but was not when the last frame ended, so a stick going from
// 0.4 to 0.6 counts as a press too.
bool InputSystem::gamepadButtonDown(GamepadButton b) const {
  auto i = static_cast<std::size_t>(b);
  return i < kPad && PadButtons()[i] && !padPrev_[i];
}

void InputSystem::SetScreenSize(int width, int height) {
  // Neither side goes below 1: a size of 0 by 0 is stored, and passed on, as 1 by 1.
  width_ = std::max(width, 1);
  height_ = std::max(height, 1);
  if (EventSystem* ev = Events()) ev->SetScreenSize(Vec2(static_cast<float>(width_), static_cast<float>(height_)));
}

// Keys and mouse buttons go through their Feed functions, so they leave up flags and release their
// pointers. Cancelled touches stay listed until OnEndFrame, and the gamepad still counts as
// connected.
void InputSystem::ReleaseAll() {
  for (std::size_t i = 0; i < kKeys; ++i)
    if (keys_[i]) FeedKey(static_cast<KeyCode>(i), false);
  for (int b = 0; b < kMouseButtons; ++b) FeedMouseButton(b, false);
  for (Touch& t : touches_)
    if (Live(t)) {
      t.phase = TouchPhase::Canceled;
      if (EventSystem* ev = Events()) ev->PointerUp(t.fingerId, t.position);
    }
  pad_.reset();
  axes_.fill(0);
  RefreshBindings();
}

void InputSystem::FeedFocusLost() {
  ReleaseAll();
  EventSystem* ev = Events();
  if (!ev) return;
  for (std::size_t i = 0; i < bindings_.size(); ++i) {
    KeyBinding* b = bindings_[i];
    if (!b->pressOnFocusLoss || b->pointerId_ != 0) continue;
    // A click of its own: the widget's handler may hide it (pause hides the pause button),
    // which takes the binding out of this list, so the list is walked by index afresh.
    int id = nextBindingPointer_++;
    ev->PressWidget(b->entity(), id);
    ev->ReleaseWidget(id, true);
  }
}

// ---- bindings ----------------------------------------------------------------------------

bool InputSystem::IsBindingHeld(const KeyBinding& b) const {
  for (KeyCode k : b.keys)
    if (key(k)) return true;
  if (!b.gamepadButtons.empty()) {
    std::bitset<kPad> pad = PadButtons();
    for (GamepadButton g : b.gamepadButtons)
      if (static_cast<std::size_t>(g) < kPad && pad[static_cast<std::size_t>(g)]) return true;
  }
  return false;
}

// Adding a binding twice changes nothing.
void InputSystem::Add(KeyBinding* b) {
  if (std::find(bindings_.begin(), bindings_.end(), b) != bindings_.end()) return;
  bindings_.push_back(b);
  // A key that is already down when the widget appears (Esc that just paused the game, now
  // also bound to continue) must not press it: wait until it is let go.
  b->waitRelease_ = IsBindingHeld(*b);
}

void InputSystem::Remove(KeyBinding* b) {
  auto it = std::find(bindings_.begin(), bindings_.end(), b);
  if (it == bindings_.end()) return;
  // The binding leaves the list before its widget is released, so a nested Remove of the same
  // binding finds nothing and returns.
  bindings_.erase(it);
  if (b->pointerId_ != 0) {
    if (Engine* e = Engine::TryGet())
      if (auto* ev = e->FindSystem<EventSystem>()) ev->ReleaseWidget(b->pointerId_, false);
    b->pointerId_ = 0;
  }
}

// Acts only on changes: a binding held across many calls keeps the one pointer id it got at its
// press, and gives it up when its last key or button is let go.
void InputSystem::RefreshBindings() {
  if (bindings_.empty()) return;
  EventSystem* ev = Events();
  for (KeyBinding* b : bindings_) {
    bool held = IsBindingHeld(*b);
    if (b->waitRelease_) {
      if (!held) b->waitRelease_ = false;
      continue;
    }
    if (held && b->pointerId_ == 0) {
      b->pointerId_ = nextBindingPointer_++;
      if (ev) ev->PressWidget(b->entity(), b->pointerId_);
    } else if (!held && b->pointerId_ != 0) {
      if (ev) ev->ReleaseWidget(b->pointerId_, true);
      b->pointerId_ = 0;
    }
  }
}

void InputSystem::OnEndFrame() {
  keysDown_.reset();
  keysUp_.reset();
  mouseDown_.fill(false);
  mouseUp_.fill(false);
  mouseDelta_ = Vec2(0);
  wheel_ = 0;
  // Ended touches must go before the loop below, which marks everything left as Stationary.
  std::erase_if(touches_, [](const Touch& t) { return !Live(t); });
  for (Touch& t : touches_) {
    t.phase = TouchPhase::Stationary;
    t.deltaPosition = Vec2(0);
  }
  // Taken from PadButtons() and not from pad_, so that trigger and stick presses also last a
  // single frame.
  padPrev_ = PadButtons();
}

}  // namespace gw
