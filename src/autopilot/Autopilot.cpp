#include "autopilot/Autopilot.h"

#include "combat/Weapon.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/core/Time.h"
#include "platform/ui/Button.h"
#include "platform/ui/EventSystem.h"
#include "platform/ui/RectTransform.h"
#include "session/GuiManager.h"
#include "vehicle/ControlButtons.h"
#include "vehicle/SharedHoldButtonAxis.h"
#include "vehicle/VehicleController.h"

namespace gw {

GW_REGISTER(Autopilot)

void Autopilot::Reflect(TypeBuilder<Autopilot>& t) {
  t.Fields<&Autopilot::waypoints, &Autopilot::waypointRadius, &Autopilot::steerDeadZone,
      &Autopilot::cornerSpeed, &Autopilot::startDelay, &Autopilot::pauseAfter,
      &Autopilot::pauseLength, &Autopilot::stuckTime, &Autopilot::reverseTime>()
      .Methods<&Autopilot::Drive>();
}

namespace {
// Pointer ids of the autopilot's fingers: above the mouse and the bindings, like extra touches.
constexpr int kFingerBase = 40;

Vec2 CentreOf(Entity& widget) {
  if (auto* rt = widget.GetComponent<RectTransform>()) return rt->screenRect().center();
  return Vec2(0);
}

// What a scene search would find, without searching every frame: the one found before while it
// is still there and active, else a fresh search.
template <class T>
T* Live(Ref<T>& found) {
  T* t = found.get();
  if (!t || !t->entity().activeInHierarchy()) found = t = FindObjectOfType<T>();
  return t;
}
}  // namespace

void Autopilot::Start() {
  // The autopilot outlives the scene reloads of play again and restart.
  DontDestroyOnLoad(&entity());
  StartRoutine(Drive());
}

void Autopilot::Tap(Button* button) {
  if (!button || !button->entity().activeInHierarchy()) return;
  EventSystem::Get().Tap(CentreOf(button->entity()), kFingerBase + 9);
}

void Autopilot::Hold(int finger, Entity* button) {
  if (held_[finger].get() == button) return;
  auto& events = EventSystem::Get();
  if (held_[finger]) events.PointerUp(kFingerBase + finger, CentreOf(*held_[finger]));
  held_[finger] = button;
  if (button) events.PointerDown(kFingerBase + finger, CentreOf(*button));
}

Routine Autopilot::Drive() {
  co_await WaitRealtime{startDelay};
  if (GuiManager* gui = GuiManager::myGuiManager.get()) Tap(gui->btnStart.get());
  started = true;
  co_await WaitSeconds{pauseAfter};
  GuiManager* gui = GuiManager::myGuiManager.get();
  if (!gui) co_return;
  Tap(gui->btnPause.get());
  co_await WaitRealtime{pauseLength};
  gui = GuiManager::myGuiManager.get();
  if (gui) Tap(gui->btnContinue.get());
  pausedOnce = true;
}

// Rounds fired: every fall of the weapon's count (pickups raise it, which is no shot).
void Autopilot::CountShots() {
  Weapon* weapon = Live(weapon_);
  if (!weapon) {
    lastBullets_ = -1;
    return;
  }
  if (lastBullets_ > weapon->bullets) shots += lastBullets_ - weapon->bullets;
  lastBullets_ = weapon->bullets;
}

void Autopilot::Update() {
  if (!started) return;
  VehicleController* car = Live(car_);
  ControlButtons* controls = Live(controls_);
  if (!car || !controls || waypoints.empty()) return;
  // Until it fights for real it fires all the time it drives.
  if (SharedHoldButtonAxis* fire = Live(fire_)) Hold(kFireFinger, &fire->entity());
  CountShots();

  // Figures: distance over the ground and top speed.
  Vec3 p = car->transform().position();
  if (havePosition_) distance += glm::length(Vec2(p.x - lastPosition_.x, p.z - lastPosition_.z));
  lastPosition_ = p;
  havePosition_ = true;
  topSpeed = std::max(topSpeed, car->speed);

  // Next waypoint when this one is reached.
  Vec3 target = waypoints[static_cast<std::size_t>(waypointIndex)];
  Vec2 toTarget(target.x - p.x, target.z - p.z);
  if (glm::length(toTarget) < waypointRadius) {
    waypointIndex = (waypointIndex + 1) % static_cast<int>(waypoints.size());
    if (waypointIndex == 0) ++laps;
    target = waypoints[static_cast<std::size_t>(waypointIndex)];
    toTarget = Vec2(target.x - p.x, target.z - p.z);
  }

  // Heading error: positive means the target is to the right (yaw toward +X).
  Vec3 f = car->transform().forward();
  float heading = std::atan2(f.x, f.z) * math::kRad2Deg;
  float bearing = std::atan2(toTarget.x, toTarget.y) * math::kRad2Deg;
  float error = math::DeltaAngle(heading, bearing);

  // Stuck against a wall or a building: back out with the wheels turned the other way, so
  // the nose swings toward the target, then drive on.
  float dt = Time::deltaTime();
  if (reverseLeft_ > 0) {
    reverseLeft_ -= dt;
    Hold(kSteerFinger, error > 0 ? controls->leftButton.get() : controls->rightButton.get());
    Hold(kThrottleFinger, controls->brakeButton.get());
    return;
  }
  slowFor_ = std::abs(car->speed) < 1.0f ? slowFor_ + dt : 0.0f;
  if (slowFor_ > stuckTime) {
    slowFor_ = 0;
    reverseLeft_ = reverseTime;
  }

  Entity* steer = nullptr;
  if (error > steerDeadZone) steer = controls->rightButton.get();
  if (error < -steerDeadZone) steer = controls->leftButton.get();
  bool sharp = std::abs(error) > 50.0f && car->speed > cornerSpeed;
  Hold(kSteerFinger, steer);
  Hold(kThrottleFinger, sharp ? controls->brakeButton.get() : controls->gasButton.get());
}

}  // namespace gw
