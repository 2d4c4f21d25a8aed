#include <gtest/gtest.h>

#include "platform/core/Entity.h"
#include "platform/input/Input.h"
#include "platform/input/InputSystem.h"
#include "platform/input/InputTypes.h"
#include "platform/input/KeyBinding.h"
#include "platform/input/ScriptedInput.h"
#include "platform/input/TouchControlsFade.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/EventSystem.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/UiTypes.h"
#include "support/World.h"

namespace gw::testing {
namespace {

// Records what a frame's per-frame step saw, so the tests read input the way game code does.
class KeyProbe final : public Component {
  GW_COMPONENT(KeyProbe, Component)
  KeyCode key = KeyCode::W;
  std::vector<std::string> seen;
  void Update() override {
    std::string s;
    if (Input::GetKeyDown(key)) s += "down ";
    if (Input::GetKey(key)) s += "held ";
    if (Input::GetKeyUp(key)) s += "up ";
    seen.push_back(s);
  }
};
GW_REGISTER(KeyProbe)

// Counts pointer presses and releases on its widget, like a hold button does.
class PressProbe final : public Component {
  GW_COMPONENT(PressProbe, Component)
  int downs = 0, ups = 0;
  void OnPointerDown(const PointerEventData&) override { ++downs; }
  void OnPointerUp(const PointerEventData&) override { ++ups; }
};
GW_REGISTER(PressProbe)

class InputTest : public ::testing::Test {
 protected:
  void SetUp() override {
    RegisterPlatformUiTypes();
    RegisterPlatformInputTypes();
    canvas = world.CreateEntity("Canvas");
    canvas->AddComponent<RectTransform>();
    canvas->AddComponent<Canvas>();
  }
  // A button at `min` with a binding for `keys` and a press counter.
  Entity* MakeButton(const char* name, Vec2 min, std::vector<KeyCode> keys, std::vector<GamepadButton> pads = {}) {
    Entity* e = world.CreateEntity(name, &canvas->transform());
    auto* rt = e->AddComponent<RectTransform>();
    rt->anchorMin = rt->anchorMax = rt->pivot = Vec2(0);
    rt->anchoredPosition = min;
    rt->sizeDelta = {100, 100};
    e->AddComponent<Image>();
    e->AddComponent<Button>()->onClick.AddListener([this, name] { clicks.push_back(name); });
    e->AddComponent<PressProbe>();
    auto* kb = e->AddComponent<KeyBinding>();
    kb->keys = std::move(keys);
    kb->gamepadButtons = std::move(pads);
    return e;
  }
  World world;
  Entity* canvas = nullptr;
  std::vector<std::string> clicks;
};

TEST_F(InputTest, KeyTransitionsLastOneFrame) {
  auto* probe = world.CreateEntity("Probe")->AddComponent<KeyProbe>();
  world.Step();
  ScriptedInput::PressKey(KeyCode::W);
  world.Step(2);
  ScriptedInput::ReleaseKey(KeyCode::W);
  world.Step();
  ScriptedInput::PressKey(KeyCode::W);  // pressed and let go between two frames
  ScriptedInput::ReleaseKey(KeyCode::W);
  world.Step(2);
  std::vector<std::string> expected{"", "down held ", "held ", "up ", "down up ", ""};
  EXPECT_EQ(probe->seen, expected);
}

TEST_F(InputTest, PointerAxesAndTouches) {
  ScriptedInput::MovePointer({100, 100});
  world.Step();
  ScriptedInput::MovePointer({130, 90});
  EXPECT_FLOAT_EQ(Input::GetAxis("Mouse X"), 3.0f);
  EXPECT_FLOAT_EQ(Input::GetAxis("Mouse Y"), -1.0f);
  EXPECT_EQ(Input::mousePosition(), Vec3(130, 90, 0));
  ScriptedInput::Scroll(2);
  EXPECT_FLOAT_EQ(Input::GetAxis("Mouse ScrollWheel"), 0.2f);
  EXPECT_FLOAT_EQ(Input::GetAxis("No such axis"), 0.0f);
  world.Step();
  EXPECT_FLOAT_EQ(Input::GetAxis("Mouse X"), 0.0f);
  EXPECT_FLOAT_EQ(Input::GetAxis("Mouse ScrollWheel"), 0.0f);

  ScriptedInput::BeginTouch(0, {10, 10});
  ScriptedInput::BeginTouch(1, {500, 10});
  ASSERT_EQ(Input::touchCount(), 2);
  EXPECT_EQ(Input::GetTouch(1).phase, TouchPhase::Began);
  world.Step();
  EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Stationary);
  ScriptedInput::MoveTouch(0, {20, 15});
  EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Moved);
  EXPECT_EQ(Input::GetTouch(0).deltaPosition, Vec2(10, 5));
  ScriptedInput::EndTouch(1);
  EXPECT_EQ(Input::GetTouch(1).phase, TouchPhase::Ended);
  world.Step();
  EXPECT_EQ(Input::touchCount(), 1);
  EXPECT_EQ(Input::GetTouch(5).fingerId, 0);  // out of range: an empty touch, no crash
  EXPECT_EQ(Screen::width(), 1280);
  EXPECT_EQ(Screen::height(), 720);
}

TEST_F(InputTest, KeysPressWidgetsThroughThePointerPath) {
  Entity* gas = MakeButton("Gas", {0, 0}, {KeyCode::W, KeyCode::UpArrow});
  Entity* fire = MakeButton("Fire", {200, 0}, {KeyCode::Space});
  auto* g = gas->GetComponent<PressProbe>();
  world.Step();
  ScriptedInput::PressKey(KeyCode::W);
  world.Step();
  EXPECT_EQ(g->downs, 1);
  EXPECT_TRUE(gas->GetComponent<Button>()->isPressed());
  ScriptedInput::PressKey(KeyCode::UpArrow);  // a second key of the same binding changes nothing
  ScriptedInput::ReleaseKey(KeyCode::W);
  world.Step();
  EXPECT_EQ(g->downs, 1);
  EXPECT_EQ(g->ups, 0);
  ScriptedInput::ReleaseKey(KeyCode::UpArrow);
  world.Step();
  EXPECT_EQ(g->ups, 1);
  EXPECT_EQ(clicks, std::vector<std::string>{"Gas"});
  EXPECT_EQ(fire->GetComponent<PressProbe>()->downs, 0);
  // A mouse click on the fire button takes the same way.
  ScriptedInput::MovePointer({250, 50});
  ScriptedInput::PressPointer();
  world.Step();
  ScriptedInput::ReleasePointer();
  world.Step();
  EXPECT_EQ(fire->GetComponent<PressProbe>()->downs, 1);
  EXPECT_EQ(clicks, (std::vector<std::string>{"Gas", "Fire"}));
  // And a finger.
  ScriptedInput::BeginTouch(3, {50, 50});
  world.Step();
  EXPECT_EQ(g->downs, 2);
  ScriptedInput::EndTouch(3);
  world.Step();
  EXPECT_EQ(clicks.back(), "Gas");
}

TEST_F(InputTest, AKeyHeldWhenItsWidgetAppearsWaitsForAFreshPress) {
  // Esc pauses; the continue button (also Esc) appears while Esc is still down.
  Entity* pause = MakeButton("Pause", {0, 0}, {KeyCode::Escape}, {GamepadButton::Start});
  Entity* resume = MakeButton("Continue", {0, 200}, {KeyCode::Escape}, {GamepadButton::Start});
  resume->SetActive(false);
  pause->GetComponent<Button>()->onClick.AddListener([&] {
    pause->SetActive(false);
    resume->SetActive(true);
  });
  world.Step();
  ScriptedInput::PressKey(KeyCode::Escape);
  world.Step();
  ScriptedInput::ReleaseKey(KeyCode::Escape);
  world.Step(2);
  EXPECT_EQ(clicks, std::vector<std::string>{"Pause"});
  EXPECT_TRUE(resume->activeSelf());
  // Pause again from the start state: Esc held while the continue button turns up.
  resume->SetActive(false);
  pause->SetActive(true);
  world.Step();
  ScriptedInput::PressKey(KeyCode::Escape);
  world.Step();
  ScriptedInput::ReleaseKey(KeyCode::Escape);
  world.Step();
  EXPECT_EQ(clicks.size(), 2u);
  resume->SetActive(false);
  ScriptedInput::PressGamepadButton(GamepadButton::Start);  // held down...
  resume->SetActive(true);  // ...as the widget appears: no press
  world.Step();
  EXPECT_EQ(resume->GetComponent<PressProbe>()->downs, 0);
  ScriptedInput::ReleaseGamepadButton(GamepadButton::Start);
  ScriptedInput::PressGamepadButton(GamepadButton::Start);
  world.Step();
  EXPECT_EQ(resume->GetComponent<PressProbe>()->downs, 1);
}

TEST_F(InputTest, HiddenWhileHeldReleasesWithoutAClick) {
  Entity* fire = MakeButton("Fire", {0, 0}, {KeyCode::Space});
  world.Step();
  ScriptedInput::PressKey(KeyCode::Space);
  world.Step();
  EXPECT_TRUE(fire->GetComponent<Button>()->isPressed());
  fire->GetComponent<KeyBinding>()->SetEnabled(false);
  world.Step();
  EXPECT_FALSE(fire->GetComponent<Button>()->isPressed());
  EXPECT_TRUE(clicks.empty());
}

TEST_F(InputTest, GamepadSticksAndTriggersPressBindingsPastHalfTravel) {
  Entity* gas = MakeButton("Gas", {0, 0}, {KeyCode::W}, {GamepadButton::RightTrigger});
  Entity* left = MakeButton("Left", {200, 0}, {KeyCode::A}, {GamepadButton::LeftStickLeft, GamepadButton::DPadLeft});
  world.Step();
  ScriptedInput::SetGamepadAxis(GamepadAxis::RightTrigger, 0.4f);
  ScriptedInput::SetGamepadAxis(GamepadAxis::LeftX, -0.9f);
  world.Step();
  EXPECT_TRUE(Input::gamepadConnected());
  EXPECT_FALSE(gas->GetComponent<Button>()->isPressed());
  EXPECT_TRUE(left->GetComponent<Button>()->isPressed());
  EXPECT_TRUE(Input::GetGamepadButton(GamepadButton::LeftStickLeft));
  ScriptedInput::SetGamepadAxis(GamepadAxis::RightTrigger, 0.8f);
  world.Step();
  EXPECT_TRUE(gas->GetComponent<Button>()->isPressed());
  // Pulling the controller lets go of everything it held.
  world.engine().GetSystem<InputSystem>().FeedGamepadConnected(false);
  world.Step();
  EXPECT_FALSE(gas->GetComponent<Button>()->isPressed());
  EXPECT_FALSE(left->GetComponent<Button>()->isPressed());
}

TEST_F(InputTest, TouchControlsFadeWhileKeysOrAPadDriveAndStillWork) {
  Entity* gas = MakeButton("Gas", {0, 0}, {KeyCode::W}, {GamepadButton::RightTrigger});
  Image* image = gas->GetComponent<Image>();
  image->color.a = 0.8f;
  auto* fade = canvas->AddComponent<TouchControlsFade>();
  world.Step();
  EXPECT_FLOAT_EQ(fade->shown(), 1.0f);

  ScriptedInput::PressKey(KeyCode::W);
  world.RunSeconds(0.2);
  EXPECT_GT(fade->shown(), 0.0f);  // a fade, not a jump
  EXPECT_LT(fade->shown(), 1.0f);
  world.RunSeconds(1);
  EXPECT_FLOAT_EQ(image->color.a, 0.0f);
  EXPECT_TRUE(gas->GetComponent<Button>()->isPressed());  // hidden, still pressed by its key
  ScriptedInput::ReleaseKey(KeyCode::W);
  world.Step();
  EXPECT_EQ(clicks, std::vector<std::string>{"Gas"});

  // The first finger brings them back, and presses what it lands on though it was hidden.
  ScriptedInput::BeginTouch(1, {50, 50});
  world.Step();
  EXPECT_TRUE(gas->GetComponent<Button>()->isPressed());
  ScriptedInput::EndTouch(1);
  world.RunSeconds(1);
  EXPECT_FLOAT_EQ(image->color.a, 0.8f);  // its own opacity, as laid out
  EXPECT_EQ(clicks.size(), 2u);

  // A pad trigger past half travel hides them too; a mouse press brings them back.
  ScriptedInput::SetGamepadAxis(GamepadAxis::RightTrigger, 0.3f);
  world.RunSeconds(1);
  EXPECT_FLOAT_EQ(fade->shown(), 1.0f);
  ScriptedInput::SetGamepadAxis(GamepadAxis::RightTrigger, 0.9f);
  world.RunSeconds(1);
  EXPECT_FLOAT_EQ(fade->shown(), 0.0f);
  ScriptedInput::SetGamepadAxis(GamepadAxis::RightTrigger, 0.0f);
  ScriptedInput::MovePointer({600, 600});
  ScriptedInput::PressPointer();
  ScriptedInput::ReleasePointer();
  world.RunSeconds(1);
  EXPECT_FLOAT_EQ(fade->shown(), 1.0f);
}

TEST_F(InputTest, LosingTheFocusLetsGoOfKeysAndClicksOnlyTheBindingsThatAskForIt) {
  Entity* pause = MakeButton("Pause", {0, 0}, {KeyCode::Escape});
  pause->GetComponent<KeyBinding>()->pressOnFocusLoss = true;
  Entity* gas = MakeButton("Gas", {200, 0}, {KeyCode::W});
  Entity* hidden = MakeButton("HiddenPause", {400, 0}, {KeyCode::P});
  hidden->GetComponent<KeyBinding>()->pressOnFocusLoss = true;
  hidden->SetActive(false);
  // Pausing hides the pause button from inside its own click.
  pause->GetComponent<Button>()->onClick.AddListener([pause] { pause->SetActive(false); });
  world.Step();
  ScriptedInput::PressKey(KeyCode::W);
  world.Step();
  ScriptedInput::LoseFocus();
  world.Step();
  EXPECT_EQ(clicks, (std::vector<std::string>{"Gas", "Pause"}));  // the gas let go, then the pause
  EXPECT_FALSE(Input::GetKey(KeyCode::W));
  EXPECT_FALSE(gas->GetComponent<Button>()->isPressed());
  ScriptedInput::LoseFocus();  // nothing left that asks for it
  world.Step();
  EXPECT_EQ(clicks.size(), 2u);
}

}  // namespace
}  // namespace gw::testing
