/*
 * Copies the state of the orbit camera's target car to the panel each frame. Update picks up the
 * target, then calls SetMeter, SetSpeed and SetGear. SetMeter writes the speed and gear texts that
 * the other two stored a frame earlier, while the needle uses the engine speed of the current
 * frame. The buttons made by InitButtons call ToggleAxle with an axle index, so transaxleButtons
 * and the car's axleInfos must keep the same order.
 */
#include "vehicle/Dashboard.h"

#include <cmath>

#include "camera/OrbitCamera.h"
#include "platform/core/Engine.h"
#include "platform/core/Entity.h"
#include "platform/core/Time.h"
#include "platform/input/Input.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"
#include "vehicle/VehicleController.h"

namespace gw {

GW_REGISTER(Dashboard)

void Dashboard::Reflect(TypeBuilder<Dashboard>& t) {
  t.Fields<&Dashboard::rpmNeedle, &Dashboard::unitUI, &Dashboard::speedUI, &Dashboard::gearUI,
      &Dashboard::maxRpm, &Dashboard::maxRpmAngle, &Dashboard::zeroRpmAngle, &Dashboard::isMetric,
      &Dashboard::transaxleButtonTemplate, &Dashboard::canvas, &Dashboard::transaxleButtons>()
      .Methods<&Dashboard::InitButtons, &Dashboard::ToggleAxle, &Dashboard::ToggleAbs,
          &Dashboard::ToggleAwd, &Dashboard::levelReset>();
}

Dashboard::Dashboard() {
  // Index 0 is reverse and 1 is neutral, so gear "1" has index 2.
  gears = {"R", "N"};
  for (int i = 1; i <= 20; ++i) gears.push_back(std::to_string(i));
}

VehicleController* Dashboard::Car() const {
  return vehicle ? vehicle->GetComponent<VehicleController>() : nullptr;
}

void Dashboard::Start() {
  OrbitCamera* orbit = OrbitCamera::OnMainCamera();
  vehicle = orbit ? orbit->TargetLookAt.get() : nullptr;
  InitButtons();
}

void Dashboard::Update() {
  // Compares the targets found in the last two frames, before the new one is read below. The
  // buttons are therefore rebuilt one frame after the camera changes target.
  if (oldVehicle.get() != vehicle.get()) InitButtons();
  oldVehicle = vehicle.get();
  OrbitCamera* orbit = OrbitCamera::OnMainCamera();
  vehicle = orbit ? orbit->TargetLookAt.get() : nullptr;
  // Nothing looked at, or a target that is no car: the panel keeps what it last showed.
  VehicleController* car = Car();
  if (!car) return;
  SetMeter();
  SetSpeed(car->speed * 3);
  SetGear(car->transmission.gear);
}

// Destroys the old buttons first, then makes one per axle. Without a template or canvas the list
// still has one empty entry per axle, which Label tolerates.
void Dashboard::InitButtons() {
  for (Ref<Entity>& b : transaxleButtons)
    if (Entity* e = b.get()) Destroy(e);
  VehicleController* car = Car();
  // A car without a drive controller has no axles to show.
  transaxleButtons.assign(car ? car->axleInfos.size() : 0, Ref<Entity>());
  if (!transaxleButtonTemplate || !canvas) return;
  // The first button sits 200 pixels below the top edge and each next one 50 lower: on a screen
  // 1080 high, at 880, 830, 780.
  float offset = -200;
  Ref<Dashboard> self(this);
  for (std::size_t i = 0; i < transaxleButtons.size(); ++i) {
    Entity* button = Instantiate(*transaxleButtonTemplate, Vec3(0), Quat(1, 0, 0, 0), &canvas->transform());
    transaxleButtons[i] = button;
    // The template may be an inactive entity of the scene; its copies are shown.
    button->SetActive(true);
    if (RectTransform* rt = button->GetComponent<RectTransform>()) {
      // Screen pixels from the bottom left, in the canvas's units.
      Canvas* c = rt->canvas();
      // Dividing by the scale turns pixels into canvas units: with a scale of 2, (100, 880)
      // becomes (50, 440).
      float scale = c ? c->scaleFactor() : 1.0f;
      rt->anchorMin = rt->anchorMax = Vec2(0);
      rt->anchoredPosition = Vec2(100, static_cast<float>(Screen::height()) + offset) / scale;
    }
    // Captured by value, so each listener keeps its own axle index.
    int nr = static_cast<int>(i);
    if (Button* b = button->GetComponent<Button>())
      b->onClick.AddListener([self, nr] {
        if (Dashboard* d = self.get()) d->ToggleAxle(nr);
      });
    // car cannot be null here: without a car the list is empty and the loop does not run.
    Label(nr, car->axleInfos[i].motor);
    offset -= 50;
  }
}

void Dashboard::Label(int nr, bool powered) {
  Entity* button = transaxleButtons[static_cast<std::size_t>(nr)].get();
  Text* label = button ? button->GetComponentInChildren<Text>() : nullptr;
  if (!label) return;
  label->text = "Axle " + std::to_string(nr + 1) + (powered ? " [powered]" : " [passive]");
}

float Dashboard::NeedleAngle(float atRpm) const {
  // Falls evenly with engine speed. With the defaults the sweep is 225 + 360 - 315 = 270 degrees:
  // 0 rpm gives 225, 5000 gives 135 - 45 = 90, and 10000 gives -45, which the next line turns into
  // 315.
  float angle = (zeroRpmAngle + 360 - maxRpmAngle) * (1 - atRpm / maxRpm) - (360 - maxRpmAngle);
  if (angle <= 0) angle += 360;
  return angle;
}

void Dashboard::SetMeter() {
  if (unitUI) unitUI->text = isMetric ? "km/h" : "mph";
  if (gearUI) gearUI->text = gearText;
  if (speedUI) speedUI->text = std::to_string(speed);
  VehicleController* car = Car();
  if (!car) return;
  targetRpm = car->engine.currentRpm;
  // Closes a share of the remaining gap each frame: a tenth at 60 frames per second.
  rpm = math::Lerp(rpm, targetRpm, Time::deltaTime() * 6);
  if (rpmNeedle) rpmNeedle->transform().SetLocalEulerAngles(Vec3(0, 0, NeedleAngle(rpm)));
}

void Dashboard::SetSpeed(float currentSpeed) {
  // Halves go to the even neighbour.
  speed = static_cast<int>(std::nearbyint(isMetric ? currentSpeed : currentSpeed * 0.621371f));
}

void Dashboard::SetGear(int currentGear) {
  gear = currentGear;
  // A gear index past the names (a gearbox with more than 20 gears) shows no name.
  gearText = currentGear >= 0 && static_cast<std::size_t>(currentGear) < gears.size()
                 ? gears[static_cast<std::size_t>(currentGear)]
                 : std::string();
}

void Dashboard::ToggleAxle(int nr) {
  VehicleController* car = Car();
  // The buttons can lag a change of target by a frame, so nr may not fit the car now shown.
  if (!car || nr < 0 || static_cast<std::size_t>(nr) >= car->axleInfos.size()) return;
  // Counted before the switch, because both the rule below and the label depend on the earlier
  // count.
  int n = car->countPoweredAxles();
  vehicle::AxleInfo& axle = car->axleInfos[static_cast<std::size_t>(nr)];
  bool wasPowered = axle.motor;
  // The last powered axle stays powered.
  if (!axle.motor)
    axle.motor = true;
  else if (n >= 2)
    axle.motor = false;
  // Shows passive only if the axle was powered and was not the last one. With two powered axles
  // the first press gives passive; pressing the other then finds n at 1 and leaves it powered.
  if (static_cast<std::size_t>(nr) < transaxleButtons.size()) Label(nr, !(wasPowered && n > 1));
}

// The argument is ignored: each call flips the car's own flag.
void Dashboard::ToggleAbs(bool) {
  if (VehicleController* car = Car()) car->abs = !car->abs;
}

void Dashboard::ToggleAwd(bool) {
  if (VehicleController* car = Car()) car->awd = !car->awd;
}

// Reloads the active scene by its name.
void Dashboard::levelReset() { SceneManager::LoadScene(SceneManager::GetActiveScene().name); }

}  // namespace gw
