#pragma once
// A camera that circles a target: dragging with the first mouse button (or one finger, or the
// right stick) turns it around the target, the wheel (or a two-finger pinch, or a held shoulder
// button) moves it nearer or farther, and position and distance follow smoothly. Sits on the main
// camera; the vehicle selector and the dashboard find it there.
#include "platform/core/Component.h"
#include "platform/core/Math.h"
#include "platform/core/Object.h"

namespace gw {

class OrbitCamera : public Component {
  GW_COMPONENT(OrbitCamera, Component)

  Ref<Transform> TargetLookAt;   // circled and looked at; nothing happens while it is empty
  float Distance = 0;            // current distance to the target, metres
  float DistanceMin = 3;
  float DistanceMax = 10;
  float mouseX = 0;              // yaw around the target, degrees
  float mouseY = 0;              // pitch above the target, degrees
  float startingDistance = 0;    // restored by Reset()
  float desiredDistance = 0;
  float X_MouseSensitivity = 5;  // yaw degrees per unit of "Mouse X"
  float Y_MouseSensitivity = 5;  // pitch degrees per unit of "Mouse Y"
  float MouseWheelSensitivity = 5;  // metres per unit of "Mouse ScrollWheel"
  float Y_MinLimit = -40;
  float Y_MaxLimit = 80;
  float DistanceSmooth = 0.05f;  // seconds
  float velocityDistance = 0;
  Vec3 desiredPosition{0};
  float X_Smooth = 0.05f;        // seconds, x and z
  float Y_Smooth = 0.1f;         // seconds, height
  float velX = 0;
  float velY = 0;
  float velZ = 0;
  Vec3 position{0};              // smoothed camera position

  // The other devices, scaled to the mouse's units so that they feed the same steps.
  float touchDragScale = 0.1f;   // "Mouse X"/"Mouse Y" units per pixel of a one-finger drag
  float pinchScale = 0.01f;      // "Mouse ScrollWheel" units per pixel the two fingers spread
  float stickOrbitRate = 30;     // "Mouse X"/"Mouse Y" units per second at full right stick
  float shoulderZoomRate = 2;    // "Mouse ScrollWheel" units per second while a shoulder is held
  float shoulderHoldTime = 0.25f;  // a shoulder press shorter than this selects instead of zooming

  void Start() override;
  void LateUpdate() override;

  void HandlePlayerInput();
  void CalculateDesiredPosition();
  void UpdatePosition();
  void Reset();

  static float ClampAngle(float angle, float min, float max);
  Vec3 CalculatePosition(float rotationX, float rotationY, float distance) const;

  // The orbit camera on the main camera, or null.
  static OrbitCamera* OnMainCamera();

  static void Reflect(TypeBuilder<OrbitCamera>& t);

 private:
  // Pointer movement and wheel of this frame from every device, in the mouse's units.
  Vec2 DragInput();
  float ZoomInput();
  bool dragging_ = false;      // the first button went down away from the on-screen widgets
  float pinchSpan_ = -1;       // finger distance of the previous frame, -1 without two fingers
  float shoulderHeld_[2] = {0, 0};
};

}  // namespace gw
