#include "camera/VehicleSelector.h"

#include "camera/OrbitCamera.h"
#include "platform/audio/AudioSource.h"
#include "platform/core/Engine.h"
#include "platform/core/Entity.h"
#include "platform/core/Time.h"
#include "platform/input/Input.h"
#include "platform/render/Camera.h"
#include "vehicle/VehicleController.h"

namespace gw {

GW_REGISTER(VehicleSelector)

void VehicleSelector::Reflect(TypeBuilder<VehicleSelector>& t) {
  t.Fields<&VehicleSelector::tapTime, &VehicleSelector::tapSlop>();
}

// The tagged entities in scene order, into the kept list (no allocation once it has grown).
void VehicleSelector::FindVehicles() {
  vehicles.clear();
  for (const auto& e : scene().entities())
    if (e->activeInHierarchy() && !e->isTemplate() && e->CompareTag("Vehicle")) vehicles.push_back(e.get());
}

void VehicleSelector::Update() {
  OrbitCamera* orbit = OrbitCamera::OnMainCamera();
  FindVehicles();
  for (Entity* v : vehicles) {
    bool looked = orbit && orbit->TargetLookAt.get() == &v->transform();
    if (VehicleController* vc = v->GetComponent<VehicleController>()) vc->SetEnabled(looked);
    Hear(*v, looked);
  }
  if (!orbit) return;
  if (Input::GetMouseButtonDown(1) || Input::GetMouseButtonDown(2)) {
    Vec3 p = Input::mousePosition();
    SelectAt(Vec2(p.x, p.y));
  }
  TapSelect();
  ShoulderSelect(*orbit);
}

// The source on the car's own entity, and those below it: our cars play their engine on a child.
void VehicleSelector::Hear(Entity& vehicle, bool heard) {
  sources_.clear();
  vehicle.GetComponentsInChildren<AudioSource>(sources_, true);
  for (AudioSource* s : sources_) s->mute = !heard;
}

bool VehicleSelector::SelectAt(Vec2 screenPoint) {
  Camera* cam = Camera::main();
  OrbitCamera* orbit = OrbitCamera::OnMainCamera();
  if (!cam || !orbit) return false;
  if (!Physics::Raycast(cam->ScreenPointToRay(screenPoint), hit)) return false;
  // The collider's own entity must carry the tag: a part on a child of a car selects nothing.
  Entity* e = hit.entity();
  if (!e || !e->CompareTag("Vehicle")) return false;
  orbit->TargetLookAt = &e->transform();
  return true;
}

void VehicleSelector::SelectNext(int step) {
  OrbitCamera* orbit = OrbitCamera::OnMainCamera();
  if (!orbit) return;
  FindVehicles();
  if (vehicles.empty()) return;
  int n = static_cast<int>(vehicles.size());
  int current = -1;
  for (int i = 0; i < n; ++i)
    if (&vehicles[static_cast<std::size_t>(i)]->transform() == orbit->TargetLookAt.get()) current = i;
  int next = current < 0 ? 0 : ((current + step) % n + n) % n;
  orbit->TargetLookAt = &vehicles[static_cast<std::size_t>(next)]->transform();
}

// A finger that comes down and lifts again quickly, near where it came down, selects what it
// touched. Only a lone finger taps: two fingers are a pinch.
void VehicleSelector::TapSelect() {
  if (Input::touchCount() != 1) {
    if (Input::touchCount() > 1) tapFinger_ = -1;
    return;
  }
  Touch t = Input::GetTouch(0);
  if (t.phase == TouchPhase::Began) {
    tapFinger_ = t.fingerId;
    tapAge_ = 0;
    tapStart_ = t.position;
    return;
  }
  if (t.fingerId != tapFinger_) return;
  tapAge_ += Time::unscaledDeltaTime();
  if (glm::length(t.position - tapStart_) > tapSlop || tapAge_ > tapTime) {
    tapFinger_ = -1;
    return;
  }
  if (t.phase == TouchPhase::Ended) {
    tapFinger_ = -1;
    SelectAt(t.position);
  }
}

// A short press of a shoulder steps through the cars (left back, right on); holding one zooms
// the orbit camera instead.
void VehicleSelector::ShoulderSelect(OrbitCamera& orbit) {
  const GamepadButton shoulders[2] = {GamepadButton::LeftShoulder, GamepadButton::RightShoulder};
  for (int i = 0; i < 2; ++i) {
    if (Input::GetGamepadButton(shoulders[i])) {
      shoulderHeld_[i] += Time::unscaledDeltaTime();
      continue;
    }
    if (shoulderHeld_[i] > 0 && shoulderHeld_[i] < orbit.shoulderHoldTime) SelectNext(i == 0 ? -1 : 1);
    shoulderHeld_[i] = 0;
  }
}

}  // namespace gw
