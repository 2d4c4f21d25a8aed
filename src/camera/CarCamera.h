#pragma once
// The chase camera of play: follows the player's car from behind and above, turning toward its
// heading with a damping that grows with speed, rising and falling with it, looking at a point
// just above it, widening the view with speed and rolling a little against sideways slides.
#include "platform/core/Component.h"
#include "platform/core/Object.h"

namespace gw {

class Rigidbody;
class Camera;

class CarCamera final : public Component {
  GW_COMPONENT(CarCamera, Component)

  // The car followed; when empty it is taken from the player's health component.
  Ref<Transform> playerCar;

 private:
  Ref<Rigidbody> playerRigid;
  Ref<Camera> cam;

 public:
  // True: always follow from behind. False: swing round to the front while reversing fast.
  bool f = true;
  float distance = 8.17f;      // horizontal distance behind the car, metres
  float height = 4.14f;        // height above the car, metres
  float heightOffset = 0.75f;  // height of the point looked at above the car's origin, metres
  float heightDamping = 2.0f;  // per second
  float rotationDamping = 2.117465f;  // per second; recomputed every frame while following
  float minimumFOV = 50.0f;    // degrees at standstill
  float maximumFOV = 70.0f;    // degrees at 50 m/s and above

 private:
  float tiltAngle = 0.0f;      // smoothed roll target, degrees
  float cDistance = 8.17f;
  float cHeight = 4.14f;
  float cHeightOffset = 0.75f;
  float pDistance = 9.62f;
  float pHeight = 6.08f;
  float pHeightOffset = 0.99f;

 public:
  // The two preset views (entries for a view button).
  void CCamera();
  void PCamera();

  void Start() override;
  void Update() override;
  void LateUpdate() override;

  static void Reflect(TypeBuilder<CarCamera>& t);
};

}  // namespace gw
