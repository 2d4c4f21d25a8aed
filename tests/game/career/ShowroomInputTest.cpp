// Scripted input on the showroom: the orbit camera by mouse, touch and gamepad, choosing the car
// by click, tap and shoulder button, and the dashboard's axle buttons on the real physics.
#include <gtest/gtest.h>

#include "camera/OrbitCamera.h"
#include "camera/VehicleSelector.h"
#include "platform/audio/AudioSource.h"
#include "platform/input/ScriptedInput.h"
#include "platform/physics/WheelCollider.h"
#include "platform/render/Camera.h"
#include "platform/ui/EventSystem.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"
#include "game/career/CareerFixture.h"
#include "vehicle/Dashboard.h"
#include "vehicle/VehicleController.h"

namespace gw::testing {
namespace {

class ShowroomTest : public CareerTest {
 protected:
  void SetUp() override {
    CareerTest::SetUp();
    world->LoadScene("showroom");
    world->Step(2);
    orbit = OrbitCamera::OnMainCamera();
    ASSERT_NE(orbit, nullptr);
  }
  void TearDown() override { ScriptedInput::ReleaseAll(); }
  Entity& car(int n) { return *Find("Car" + std::to_string(n)); }
  Vec2 OnScreen(Entity& e) {
    Vec3 p = Camera::main()->WorldToScreenPoint(e.transform().position() + Vec3(0, 0.4f, 0));
    return Vec2(p.x, p.y);
  }
  // A click of mouse button `button` at a screen point, a frame for each step.
  void ClickAt(Vec2 at, int button) {
    ScriptedInput::MovePointer(at);
    world->Step();
    ScriptedInput::PressPointer(button);
    world->Step();
    ScriptedInput::ReleasePointer(button);
    world->Step();
  }
  // Lets the orbit camera settle on its target.
  void Settle() { world->RunSeconds(1.5); }
  OrbitCamera* orbit = nullptr;
};

TEST_F(ShowroomTest, MouseDragTurnsAndTheWheelZoomsWithinTheLimits) {
  EXPECT_FLOAT_EQ(orbit->Distance, 9);
  EXPECT_FLOAT_EQ(orbit->mouseY, 10);
  Vec2 at(640, 300);
  ScriptedInput::MovePointer(at);
  world->Step();
  ScriptedInput::PressPointer(0);
  world->Step();
  ScriptedInput::MovePointer(at + Vec2(100, 0));  // 100 px: "Mouse X" 10, × 5 degrees
  world->Step();
  EXPECT_NEAR(orbit->mouseX, 50, 1e-3);
  ScriptedInput::MovePointer(at + Vec2(100, -400));  // far down: the pitch stops at 80
  world->Step();
  EXPECT_FLOAT_EQ(orbit->mouseY, 80);
  ScriptedInput::MovePointer(at + Vec2(100, 1000));
  world->Step();
  EXPECT_FLOAT_EQ(orbit->mouseY, -40);
  ScriptedInput::ReleasePointer(0);
  world->Step();
  ScriptedInput::MovePointer(at);  // moves without the button: no turn
  world->Step();
  EXPECT_NEAR(orbit->mouseX, 50, 1e-3);

  ScriptedInput::Scroll(0.05f);  // 0.005 of the axis: too little
  world->Step();
  EXPECT_FLOAT_EQ(orbit->desiredDistance, 9);
  float from = orbit->Distance;
  ScriptedInput::Scroll(2);  // 0.2 × 5 m nearer than where it is
  world->Step();
  EXPECT_NEAR(orbit->desiredDistance, from - 1, 1e-3);
  ScriptedInput::Scroll(-40);
  world->Step();
  EXPECT_FLOAT_EQ(orbit->desiredDistance, 16);
  Settle();
  EXPECT_NEAR(orbit->Distance, 16, 0.01);
  EXPECT_NEAR(glm::length(Camera::main()->transform().position() - car(2).transform().position()), 16, 0.1);
}

TEST_F(ShowroomTest, APressOnAButtonDoesNotTurnTheView) {
  Entity* back = Find("btnBack");
  ASSERT_NE(back, nullptr);
  Vec2 at = back->GetComponent<RectTransform>()->screenRect().center();
  ScriptedInput::MovePointer(at);
  world->Step();
  ScriptedInput::PressPointer(0);
  world->Step();
  ScriptedInput::MovePointer(at + Vec2(300, 0));
  world->Step();
  EXPECT_FLOAT_EQ(orbit->mouseX, 0);
}

TEST_F(ShowroomTest, OneFingerTurnsTwoFingersPinchTheStickAndShouldersToo) {
  ScriptedInput::BeginTouch(1, Vec2(600, 300));
  world->Step();
  ScriptedInput::MoveTouch(1, Vec2(700, 300));
  world->Step();
  EXPECT_NEAR(orbit->mouseX, 50, 1e-3);
  ScriptedInput::BeginTouch(2, Vec2(800, 300));  // a second finger 100 px away
  world->Step();
  ScriptedInput::MoveTouch(2, Vec2(900, 300));  // spread by 100 px: 1 wheel unit nearer
  world->Step();
  EXPECT_NEAR(orbit->desiredDistance, 4, 0.05) << "9 - 5, at the nearest limit";
  ScriptedInput::EndTouch(1);
  ScriptedInput::EndTouch(2);
  world->Step(2);

  float yaw = orbit->mouseX;
  ScriptedInput::SetGamepadAxis(GamepadAxis::RightX, 1);
  world->RunSeconds(1);
  ScriptedInput::SetGamepadAxis(GamepadAxis::RightX, 0);
  EXPECT_NEAR(orbit->mouseX - yaw, 30 * 5, 5);

  float before = orbit->desiredDistance;
  ScriptedInput::PressGamepadButton(GamepadButton::RightShoulder);  // held: farther
  world->RunSeconds(1);
  ScriptedInput::ReleaseGamepadButton(GamepadButton::RightShoulder);
  world->Step();
  EXPECT_GT(orbit->desiredDistance, before + 1);
  EXPECT_EQ(orbit->TargetLookAt.get(), &car(2).transform()) << "a long press selects nothing";
}

TEST_F(ShowroomTest, ClickTapAndShoulderChooseTheCarThatDrivesAndIsHeard) {
  Settle();
  auto drives = [&](int n) {
    for (int i = 1; i <= 4; ++i) {
      EXPECT_EQ(car(i).GetComponent<VehicleController>()->enabled(), i == n) << "car " << i;
      EXPECT_EQ(car(i).GetComponent<AudioSource>()->mute, i != n) << "car " << i;
      EXPECT_EQ(car(i).transform().Find("EngineSound")->entity().GetComponent<AudioSource>()->mute, i != n) << i;
    }
  };
  drives(2);
  // A right click on car 3.
  ClickAt(OnScreen(car(3)), 1);
  EXPECT_EQ(orbit->TargetLookAt.get(), &car(3).transform());
  drives(3);
  Settle();
  // A middle click on the ground selects nothing.
  ClickAt(Vec2(640, 30), 2);
  EXPECT_EQ(orbit->TargetLookAt.get(), &car(3).transform());
  // A tap on car 4.
  Vec2 at = OnScreen(car(4));
  ScriptedInput::BeginTouch(5, at);
  world->Step();
  ScriptedInput::EndTouch(5);
  world->Step(2);
  EXPECT_EQ(orbit->TargetLookAt.get(), &car(4).transform());
  drives(4);
  // A finger that drags is no tap.
  Settle();
  at = OnScreen(car(3));
  ScriptedInput::BeginTouch(6, at);
  world->Step();
  ScriptedInput::MoveTouch(6, at + Vec2(60, 0));
  world->Step();
  ScriptedInput::EndTouch(6);
  world->Step(2);
  EXPECT_EQ(orbit->TargetLookAt.get(), &car(4).transform());
  // A short press of the left shoulder steps back to car 3.
  ScriptedInput::PressGamepadButton(GamepadButton::LeftShoulder);
  world->Step(3);
  ScriptedInput::ReleaseGamepadButton(GamepadButton::LeftShoulder);
  world->Step(2);
  EXPECT_EQ(orbit->TargetLookAt.get(), &car(3).transform());
  drives(3);
}

TEST_F(ShowroomTest, DashboardAxleButtonsSwitchWhichWheelsGetTorque) {
  Dashboard* dash = world->scene().FindObjectOfType<Dashboard>();
  ASSERT_NE(dash, nullptr);
  world->Step(2);
  ASSERT_EQ(dash->transaxleButtons.size(), 2u);
  auto label = [&](int i) { return dash->transaxleButtons[static_cast<std::size_t>(i)]->GetComponentInChildren<Text>()->text; };
  EXPECT_EQ(label(0), "Axle 1 [powered]");
  EXPECT_EQ(label(1), "Axle 2 [powered]");
  // Placed from the top of the screen, 50 px apart.
  for (int i = 0; i < 2; ++i) {
    RectTransform* rt = dash->transaxleButtons[static_cast<std::size_t>(i)]->GetComponent<RectTransform>();
    EXPECT_NEAR(rt->screenRect().center().y, 720 - 200 - 50 * i, 1) << i;
  }

  VehicleController& vc = *car(2).GetComponent<VehicleController>();
  auto torque = [&](int axle) {
    return vc.axleInfos[static_cast<std::size_t>(axle)].leftWheel.collider->motorTorque;
  };
  EventSystem::Get().ClickWidget(*dash->transaxleButtons[1]);
  world->Step();
  EXPECT_FALSE(vc.axleInfos[1].motor);
  EXPECT_EQ(label(1), "Axle 2 [passive]");
  // The last powered axle stays powered.
  EventSystem::Get().ClickWidget(*dash->transaxleButtons[0]);
  world->Step();
  EXPECT_TRUE(vc.axleInfos[0].motor);
  EXPECT_EQ(label(0), "Axle 1 [powered]");

  ScriptedInput::PressKey(KeyCode::W);
  world->RunSeconds(1.5);
  EXPECT_GT(torque(0), 0);
  EXPECT_FLOAT_EQ(torque(1), 0);
  EXPECT_GT(vc.speed, 1);
  // The panel reads the car: speed × 3 and its gear.
  EXPECT_EQ(dash->speedUI->text, std::to_string(static_cast<int>(std::nearbyint(vc.speed * 3))));
  EXPECT_EQ(dash->gearUI->text, dash->gears[static_cast<std::size_t>(vc.transmission.gear)]);
  EXPECT_NE(dash->rpmNeedle->transform().localEulerAngles().z, 0);

  EventSystem::Get().ClickWidget(*dash->transaxleButtons[1]);
  world->Step();
  EXPECT_TRUE(vc.axleInfos[1].motor);
  // Powered again, the rear wheels share the drive (not during a gear change, when no axle
  // gets any).
  float most = 0;
  for (int frame = 0; frame < 60; ++frame, world->Step()) most = std::max(most, torque(1));
  EXPECT_GT(most, 0);
  ScriptedInput::ReleaseKey(KeyCode::W);

  // Anti-lock and all-wheel drive from their buttons, by name.
  bool abs = vc.abs, awd = vc.awd;
  EventSystem::Get().ClickWidget(*Find("btnAbs"));
  EventSystem::Get().ClickWidget(*Find("btnAwd"));
  world->Step();
  EXPECT_NE(vc.abs, abs);
  EXPECT_NE(vc.awd, awd);
}

TEST_F(ShowroomTest, DashboardRebuildsItsButtonsForANewTargetAndCopesWithNone) {
  Dashboard* dash = world->scene().FindObjectOfType<Dashboard>();
  world->Step(2);
  std::vector<Ref<Entity>> old = dash->transaxleButtons;
  // A target without a drive controller: no axles, no buttons.
  Entity* box = world->CreateEntity("Crate");
  orbit->TargetLookAt = &box->transform();
  world->Step(3);
  EXPECT_TRUE(dash->transaxleButtons.empty());
  for (Ref<Entity>& b : old) EXPECT_EQ(b.get(), nullptr) << "the old buttons are gone";
  dash->ToggleAxle(0);
  orbit->TargetLookAt = nullptr;
  world->Step(3);
  orbit->TargetLookAt = &car(1).transform();
  world->Step(3);
  EXPECT_EQ(dash->transaxleButtons.size(), 2u);
  dash->ToggleAxle(5);  // no such axle
}

}  // namespace
}  // namespace gw::testing
