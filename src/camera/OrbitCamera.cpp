#include "camera/OrbitCamera.h"

#include <algorithm>
#include <cmath>

#include "platform/core/Entity.h"
#include "platform/core/Time.h"
#include "platform/input/Input.h"
#include "platform/render/Camera.h"
#include "platform/ui/EventSystem.h"

namespace gw {

GW_REGISTER(OrbitCamera)

void OrbitCamera::Reflect(TypeBuilder<OrbitCamera>& t) {
  t.Fields<&OrbitCamera::TargetLookAt, &OrbitCamera::Distance, &OrbitCamera::DistanceMin,
      &OrbitCamera::DistanceMax, &OrbitCamera::mouseX, &OrbitCamera::mouseY,
      &OrbitCamera::startingDistance, &OrbitCamera::desiredDistance,
      &OrbitCamera::X_MouseSensitivity, &OrbitCamera::Y_MouseSensitivity,
      &OrbitCamera::MouseWheelSensitivity, &OrbitCamera::Y_MinLimit, &OrbitCamera::Y_MaxLimit,
      &OrbitCamera::DistanceSmooth, &OrbitCamera::velocityDistance, &OrbitCamera::desiredPosition,
      &OrbitCamera::X_Smooth, &OrbitCamera::Y_Smooth, &OrbitCamera::velX, &OrbitCamera::velY,
      &OrbitCamera::velZ, &OrbitCamera::position, &OrbitCamera::touchDragScale,
      &OrbitCamera::pinchScale, &OrbitCamera::stickOrbitRate, &OrbitCamera::shoulderZoomRate,
      &OrbitCamera::shoulderHoldTime>()
      .Methods<&OrbitCamera::Reset>();
}

OrbitCamera* OrbitCamera::OnMainCamera() {
  Camera* main = Camera::main();
  return main ? main->GetComponent<OrbitCamera>() : nullptr;
}

void OrbitCamera::Start() {
  Distance = std::clamp(Distance, DistanceMin, DistanceMax);
  mouseX = 0;
  mouseY = 10;
  startingDistance = desiredDistance = Distance;
  position = transform().position();
}

void OrbitCamera::LateUpdate() {
  if (!TargetLookAt) return;
  HandlePlayerInput();
  CalculateDesiredPosition();
  UpdatePosition();
}

Vec2 OrbitCamera::DragInput() {
  // A press that starts on a button (an axle button, a menu arrow) works that button and leaves
  // the view alone.
  if (Input::GetMouseButtonDown(0)) {
    Vec3 p = Input::mousePosition();
    dragging_ = EventSystem::Get().Raycast(Vec2(p.x, p.y)) == nullptr;
  }
  if (!Input::GetMouseButton(0)) dragging_ = false;
  Vec2 drag(0);
  if (dragging_) drag += Vec2(Input::GetAxis("Mouse X"), Input::GetAxis("Mouse Y"));
  // One finger drags like the mouse.
  if (Input::touchCount() == 1) {
    Touch t = Input::GetTouch(0);
    if (t.phase == TouchPhase::Moved) drag += t.deltaPosition * touchDragScale;
  }
  drag += Vec2(Input::GetGamepadAxis(GamepadAxis::RightX), Input::GetGamepadAxis(GamepadAxis::RightY)) *
          (stickOrbitRate * Time::unscaledDeltaTime());
  return drag;
}

float OrbitCamera::ZoomInput() {
  float wheel = Input::GetAxis("Mouse ScrollWheel");
  // Two fingers spreading apart come nearer, as the wheel turned up does.
  if (Input::touchCount() == 2) {
    float span = glm::length(Input::GetTouch(0).position - Input::GetTouch(1).position);
    if (pinchSpan_ >= 0) wheel += (span - pinchSpan_) * pinchScale;
    pinchSpan_ = span;
  } else {
    pinchSpan_ = -1;
  }
  // A shoulder held past a short press zooms (left nearer, right farther); a short press is the
  // vehicle selector's.
  const GamepadButton shoulders[2] = {GamepadButton::LeftShoulder, GamepadButton::RightShoulder};
  for (int i = 0; i < 2; ++i) {
    shoulderHeld_[i] = Input::GetGamepadButton(shoulders[i]) ? shoulderHeld_[i] + Time::unscaledDeltaTime() : 0;
    if (shoulderHeld_[i] >= shoulderHoldTime)
      wheel += (i == 0 ? 1.0f : -1.0f) * shoulderZoomRate * Time::unscaledDeltaTime();
  }
  return wheel;
}

void OrbitCamera::HandlePlayerInput() {
  Vec2 drag = DragInput();
  mouseX += drag.x * X_MouseSensitivity;
  mouseY -= drag.y * Y_MouseSensitivity;
  mouseY = ClampAngle(mouseY, Y_MinLimit, Y_MaxLimit);
  float wheel = ZoomInput();
  if (wheel < -0.01f || wheel > 0.01f)
    desiredDistance = std::clamp(Distance - wheel * MouseWheelSensitivity, DistanceMin, DistanceMax);
}

float OrbitCamera::ClampAngle(float angle, float min, float max) {
  // A value that is not a number, or infinite, would stick the view for good: start over level.
  if (!std::isfinite(angle)) return std::clamp(0.0f, min, max);
  // Whole turns come off in one step: one 360 at a time never ends for a large angle, whose
  // spacing between floats is wider than 360.
  if (angle < -360.0f || angle > 360.0f) angle = std::fmod(angle, 360.0f);
  while (angle < -360.0f || angle > 360.0f) {
    if (angle < -360.0f) angle += 360.0f;
    if (angle > 360.0f) angle -= 360.0f;
  }
  return std::clamp(angle, min, max);
}

void OrbitCamera::CalculateDesiredPosition() {
  Distance = math::SmoothDamp(Distance, desiredDistance, velocityDistance, DistanceSmooth, Time::deltaTime());
  desiredPosition = CalculatePosition(mouseY, mouseX, Distance);
}

Vec3 OrbitCamera::CalculatePosition(float rotationX, float rotationY, float distance) const {
  Quat rotation = math::Euler(Vec3(rotationX, rotationY, 0));
  return TargetLookAt->position() + rotation * Vec3(0, 0, -distance);
}

void OrbitCamera::UpdatePosition() {
  float dt = Time::deltaTime();
  position.x = math::SmoothDamp(position.x, desiredPosition.x, velX, X_Smooth, dt);
  position.y = math::SmoothDamp(position.y, desiredPosition.y, velY, Y_Smooth, dt);
  position.z = math::SmoothDamp(position.z, desiredPosition.z, velZ, X_Smooth, dt);
  transform().SetPosition(position);
  transform().LookAt(*TargetLookAt);
}

void OrbitCamera::Reset() {
  mouseX = 0;
  mouseY = 10;
  Distance = desiredDistance = startingDistance;
}

}  // namespace gw
