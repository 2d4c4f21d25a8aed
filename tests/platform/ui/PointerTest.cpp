/*
 * Checks how presses and releases travel from the event system to widgets, and when a pair of them
 * counts as a click. The tests feed in pointer events by position, or name a widget directly as a
 * key binding does, then step the world and look at click counters, the button's pressed state and
 * a PointerProbe placed on the target. The pointer id ties a release to its press, so several
 * pointers can be held at once. The later tests change the target while it is held or from within
 * its own click handler.
 */
#include "UiFixture.h"
#include "platform/ui/PointerEventData.h"

namespace gw::testing {

// Records what the event system delivers to the widget it sits on.
class PointerProbe final : public Component {
  GW_COMPONENT(PointerProbe, Component)
  int downs = 0;
  int ups = 0;
  // Shared by both handlers, so after a release it holds the release's data; the press survives
  // there only as pressPosition.
  PointerEventData last;
  void OnPointerDown(const PointerEventData& d) override {
    ++downs;
    last = d;
  }
  void OnPointerUp(const PointerEventData& d) override {
    ++ups;
    last = d;
  }
};
GW_REGISTER(PointerProbe)

namespace {

// Under covers 0 to 100 and Over 50 to 150 on both axes, so (75, 75) lies in both and (10, 10) in
// Under alone. Behind covers 0 to 400 and lies beneath all three hits, yet it may count only the
// one at (300, 300).
TEST_F(UiTest, TapClicksTheTopmostButtonOnly) {
  Entity* canvas = MakeCanvas();
  int under = 0, over = 0, otherCanvas = 0;
  MakeButton(canvas, "Under", {0, 0}, {100, 100}, &under);
  MakeButton(canvas, "Over", {50, 50}, {100, 100}, &over);  // later sibling: on top
  Entity* low = MakeCanvas("Low", -1);
  MakeButton(low, "Behind", {0, 0}, {400, 400}, &otherCanvas);

  events().Tap({75, 75});  // where both overlap
  events().Tap({10, 10});  // Under only
  events().Tap({300, 300});  // only the lower canvas
  events().Tap({900, 600});  // nothing
  world.Step();
  EXPECT_EQ(over, 1);
  EXPECT_EQ(under, 1);
  EXPECT_EQ(otherCanvas, 1);
}

TEST_F(UiTest, LabelOnAButtonDoesNotSwallowItsPress) {
  Entity* canvas = MakeCanvas();
  int clicks = 0;
  Entity* btn = MakeButton(canvas, "Btn", {0, 0}, {100, 50}, &clicks);
  Entity* label = world.CreateEntity("Label", &btn->transform());
  // The label covers the whole button, so a text that took part in hit testing would catch the
  // first tap below.
  label->AddComponent<RectTransform>()->Stretch();
  label->AddComponent<Text>()->text = "Start";
  // An image child on top is hit, and the press goes up to the button.
  MakeImage(btn, "Icon", {10, 10}, {20, 20});
  events().Tap({50, 25});
  // Inside the icon, which covers 10 to 30 on both axes; the tap at (50, 25) above misses it.
  events().Tap({15, 15});
  world.Step();
  EXPECT_EQ(clicks, 2);
}

TEST_F(UiTest, PressAndReleaseReachEveryComponentOfTheTarget) {
  Entity* canvas = MakeCanvas();
  Entity* pad = MakeImage(canvas, "Gas", {0, 0}, {100, 100});
  auto* probe = pad->AddComponent<PointerProbe>();
  events().PointerDown(3, {20, 30});
  world.Step();
  EXPECT_EQ(probe->downs, 1);
  EXPECT_EQ(probe->ups, 0);
  EXPECT_EQ(probe->last.pointerId, 3);
  EXPECT_EQ(probe->last.target, pad);
  EXPECT_EQ(events().pressedTarget(3), pad);
  // Released away from the widget: the widget still hears the release, with the new position.
  events().PointerMove(3, {500, 500});
  // The release goes to the target remembered for pointer 3, not to whatever lies under (500,
  // 500).
  events().PointerUp(3, {500, 500});
  world.Step();
  EXPECT_EQ(probe->ups, 1);
  EXPECT_EQ(probe->last.position, Vec2(500, 500));
  EXPECT_EQ(probe->last.pressPosition, Vec2(20, 30));
  EXPECT_FALSE(events().IsPointerDown(3));
  // A disabled component hears nothing.
  probe->SetEnabled(false);
  // A different pointer id, so nothing from the earlier press can account for the result.
  events().Tap({20, 30}, 4);
  world.Step();
  EXPECT_EQ(probe->downs, 1);
}

TEST_F(UiTest, ClickNeedsPressAndReleaseOverTheSameButton) {
  Entity* canvas = MakeCanvas();
  int a = 0, b = 0;
  Entity* btnA = MakeButton(canvas, "A", {0, 0}, {100, 100}, &a);
  MakeButton(canvas, "B", {200, 0}, {100, 100}, &b);
  events().PointerDown(kMouseLeftPointerId, {50, 50});
  world.Step();
  EXPECT_TRUE(btnA->GetComponent<Button>()->isPressed());
  events().PointerUp(kMouseLeftPointerId, {250, 50});  // slid onto B
  world.Step();
  // A had the press but not the release, B the release but not the press, so neither clicks. A
  // still has to drop its pressed look.
  EXPECT_EQ(a, 0);
  EXPECT_EQ(b, 0);
  EXPECT_FALSE(btnA->GetComponent<Button>()->isPressed());
}

TEST_F(UiTest, TwoFingersHoldAButtonUntilBothLetGo) {
  Entity* canvas = MakeCanvas();
  int clicks = 0;
  Button* btn = MakeButton(canvas, "Fire", {0, 0}, {100, 100}, &clicks)->GetComponent<Button>();
  events().PointerDown(0, {10, 10});
  events().PointerDown(1, {90, 90});
  events().PointerUp(0, {10, 10});
  world.Step();
  // Finger 0 has let go, but finger 1 still holds the button; a plain on/off flag cleared by the
  // first release would fail here.
  EXPECT_TRUE(btn->isPressed());
  events().PointerUp(1, {90, 90});
  world.Step();
  EXPECT_FALSE(btn->isPressed());
  // Both fingers pressed and released over the button, so their clicks count separately.
  EXPECT_EQ(clicks, 2);
}

TEST_F(UiTest, NonInteractableButtonNeitherPressesNorClicks) {
  Entity* canvas = MakeCanvas();
  int clicks = 0;
  Button* btn = MakeButton(canvas, "Btn", {0, 0}, {100, 100}, &clicks)->GetComponent<Button>();
  btn->interactable = false;
  events().PointerDown(0, {10, 10});
  world.Step();
  EXPECT_FALSE(btn->isPressed());
  events().PointerUp(0, {10, 10});
  world.Step();
  EXPECT_EQ(clicks, 0);
}

TEST_F(UiTest, WidgetHiddenWhileHeldGetsNoReleaseAndComesBackUnpressed) {
  Entity* canvas = MakeCanvas();
  int clicks = 0;
  Entity* e = MakeButton(canvas, "Btn", {0, 0}, {100, 100}, &clicks);
  auto* probe = e->AddComponent<PointerProbe>();
  events().PointerDown(0, {10, 10});
  world.Step();
  e->SetActive(false);
  // The release comes while the button is inactive. After it is shown again, neither the missed
  // release nor the old press may have left a trace.
  events().PointerUp(0, {10, 10});
  world.Step();
  e->SetActive(true);
  EXPECT_EQ(probe->ups, 0);
  EXPECT_EQ(clicks, 0);
  EXPECT_FALSE(e->GetComponent<Button>()->isPressed());
}

TEST_F(UiTest, ClickHandlerMayHideItsOwnButtonAndShowAnotherInItsPlace) {
  Entity* canvas = MakeCanvas();
  int second = 0;
  Entity* b2 = MakeButton(canvas, "Second", {0, 0}, {100, 100}, &second);
  b2->SetActive(false);
  Entity* b1 = MakeImage(canvas, "First", {0, 0}, {100, 100});
  // The listener captures the local pointers by reference, which works because the steps that run
  // it happen before this test returns.
  b1->AddComponent<Button>()->onClick.AddListener([&] {
    b1->SetActive(false);
    b2->SetActive(true);
  });
  events().Tap({50, 50});
  world.Step();
  EXPECT_FALSE(b1->activeSelf());
  EXPECT_EQ(second, 0);  // the same tap does not click the button that appeared
  events().Tap({50, 50});
  world.Step();
  EXPECT_EQ(second, 1);
}

TEST_F(UiTest, ClicksWorkWhileGameTimeIsAlmostStopped) {
  Entity* canvas = MakeCanvas();
  int clicks = 0;
  MakeButton(canvas, "Continue", {0, 0}, {100, 100}, &clicks);
  Time::SetTimeScale(0.0001f);
  events().Tap({50, 50});
  world.Step();
  // A click that waited for scaled time to pass would not arrive within this single step.
  EXPECT_EQ(clicks, 1);
}

TEST_F(UiTest, BindingsPressTheWidgetThroughThePointerPath) {
  Entity* canvas = MakeCanvas();
  int clicks = 0;
  Entity* e = MakeButton(canvas, "Pause", {100, 100}, {40, 20}, &clicks);
  auto* probe = e->AddComponent<PointerProbe>();
  // Covered by another widget: a binding still presses it (it names its widget).
  MakeImage(canvas, "Cover", {0, 0}, {500, 500});
  // Bindings use pointer ids from kFirstBindingPointerId upward, and the same id has to be given
  // again to release.
  const int key = kFirstBindingPointerId + 7;
  events().PressWidget(*e, key);
  world.Step();
  EXPECT_TRUE(e->GetComponent<Button>()->isPressed());
  // No real position exists for a binding, so the centre stands in: 100 + 40 / 2 = 120 and 100 +
  // 20 / 2 = 110.
  EXPECT_EQ(probe->last.position, Vec2(120, 110));  // the widget's centre
  events().ReleaseWidget(key, /*click=*/false);  // e.g. the binding was removed
  world.Step();
  // With click=false the widget still hears the release and can reset itself, but onClick does not
  // run.
  EXPECT_EQ(probe->ups, 1);
  EXPECT_EQ(clicks, 0);
  events().ClickWidget(*e);
  world.Step();
  EXPECT_EQ(clicks, 1);
  // An inactive widget cannot be pressed by a binding.
  e->SetActive(false);
  events().ClickWidget(*e);
  world.Step();
  e->SetActive(true);
  EXPECT_EQ(clicks, 1);
}

TEST_F(UiTest, DestroyedTargetLeavesNoHeldPointer) {
  Entity* canvas = MakeCanvas();
  Entity* pad = MakeImage(canvas, "Pad", {0, 0}, {100, 100});
  events().PointerDown(0, {10, 10});
  world.Step();
  world.scene().Destroy(pad);
  // The step after Destroy comes before the check, so the held pointer is looked at once the
  // removal has had a frame to take effect.
  world.Step();
  EXPECT_EQ(events().pressedTarget(0), nullptr);
  events().PointerUp(0, {10, 10});  // no target left: nothing happens, nothing breaks
  world.Step();
  EXPECT_FALSE(events().IsPointerDown(0));
}

}  // namespace
}  // namespace gw::testing
