/*
 * Thin static wrappers that turn scripted actions into calls on the input system's Feed functions,
 * with true for a press and false for a release. No state is kept here: the system is looked up
 * through the engine on each call, so it has to exist by then.
 */
#include "platform/input/ScriptedInput.h"

#include "platform/input/InputSystem.h"

namespace gw {

namespace {
InputSystem& Sys() { return Engine::Get().GetSystem<InputSystem>(); }
}  // namespace

void ScriptedInput::PressKey(KeyCode key) { Sys().FeedKey(key, true); }
void ScriptedInput::ReleaseKey(KeyCode key) { Sys().FeedKey(key, false); }
void ScriptedInput::MovePointer(Vec2 screen) { Sys().FeedMouseMove(screen); }
void ScriptedInput::PressPointer(int button) { Sys().FeedMouseButton(button, true); }
void ScriptedInput::ReleasePointer(int button) { Sys().FeedMouseButton(button, false); }
void ScriptedInput::Scroll(float steps) { Sys().FeedMouseWheel(steps); }
void ScriptedInput::BeginTouch(int fingerId, Vec2 screen) { Sys().FeedTouch(fingerId, screen, TouchPhase::Began); }
void ScriptedInput::MoveTouch(int fingerId, Vec2 screen) { Sys().FeedTouch(fingerId, screen, TouchPhase::Moved); }
// Ends the touch where it last was, since the caller gives no position; an unknown finger is
// ignored.
void ScriptedInput::EndTouch(int fingerId) {
  InputSystem& s = Sys();
  for (const Touch& t : s.touches())
    if (t.fingerId == fingerId) {
      // Copied out first: t may refer into the list that FeedTouch changes.
      Vec2 at = t.position;
      s.FeedTouch(fingerId, at, TouchPhase::Ended);
      return;
    }
}
void ScriptedInput::PressGamepadButton(GamepadButton b) { Sys().FeedGamepadButton(b, true); }
void ScriptedInput::ReleaseGamepadButton(GamepadButton b) { Sys().FeedGamepadButton(b, false); }
void ScriptedInput::SetGamepadAxis(GamepadAxis a, float value) { Sys().FeedGamepadAxis(a, value); }
void ScriptedInput::ReleaseAll() { Sys().ReleaseAll(); }
void ScriptedInput::LoseFocus() { Sys().FeedFocusLost(); }

}  // namespace gw
