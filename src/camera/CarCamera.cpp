#include "camera/CarCamera.h"

#include <algorithm>

#include "combat/PlayerHealth.h"
#include "platform/core/Entity.h"
#include "platform/core/Time.h"
#include "platform/physics/Rigidbody.h"
#include "platform/render/Camera.h"

namespace gw {

GW_REGISTER(CarCamera)

void CarCamera::Reflect(TypeBuilder<CarCamera>& t) {
  t.Fields<&CarCamera::playerCar, &CarCamera::f, &CarCamera::distance, &CarCamera::height,
      &CarCamera::heightOffset, &CarCamera::heightDamping, &CarCamera::rotationDamping,
      &CarCamera::minimumFOV, &CarCamera::maximumFOV, &CarCamera::cDistance, &CarCamera::cHeight,
      &CarCamera::cHeightOffset, &CarCamera::pDistance, &CarCamera::pHeight,
      &CarCamera::pHeightOffset>()
      .Methods<&CarCamera::CCamera, &CarCamera::PCamera>();
}

void CarCamera::CCamera() {
  distance = cDistance;
  height = cHeight;
  heightOffset = cHeightOffset;
}

void CarCamera::PCamera() {
  distance = pDistance;
  height = pHeight;
  heightOffset = pHeightOffset;
}

void CarCamera::Start() {
  // 1. The car given in the scene, else the player's car through its health component.
  if (!playerCar) {
    PlayerHealth* ph = PlayerHealth::instance();
    if (!ph) return;
    playerCar = &ph->transform();
  }
  // 2. Its rigid body and our camera.
  playerRigid = playerCar->GetComponent<Rigidbody>();
  cam = GetComponent<Camera>();
}

void CarCamera::Update() {
  // 1. No car (never found, or destroyed): look again next frame.
  if (!playerCar) {
    Start();
    return;
  }
  // 2. Follow a rigid body that was replaced.
  Rigidbody* body = playerCar->GetComponent<Rigidbody>();
  if (playerRigid.get() != body) playerRigid = body;
  Vec3 v = body ? body->velocity() : Vec3(0);
  float dt = Time::deltaTime();
  // 3. Roll against the sideways slide.
  float tiltTarget = std::clamp(-playerCar->InverseTransformDirection(v).x, -35.0f, 35.0f);
  tiltAngle = math::Lerp(tiltAngle, tiltTarget, 2.0f * dt);
  // 4. The camera may have been replaced.
  if (!cam) cam = GetComponent<Camera>();
  // 5. Wider view with speed, full at 50 m/s.
  if (cam) cam->fieldOfView = math::Lerp(minimumFOV, maximumFOV, math::Magnitude(v) * 3.0f / 150.0f);
}

void CarCamera::LateUpdate() {
  if (!playerCar || !playerRigid) return;
  Transform& self = transform();
  Transform& car = *playerCar;
  float dt = Time::deltaTime();

  // 1. Speeds, and where the camera wants to be.
  Vec3 v = playerRigid->velocity();
  float speed = math::Magnitude(v);
  float forward = playerRigid->transform().InverseTransformDirection(v).z;
  float wantedYaw = car.eulerAngles().y;
  float wantedHeight = car.position().y + height;
  float currentYaw = self.eulerAngles().y;
  float currentHeight = self.position().y;

  // 2. Turning rate: faster with speed; while reversing fast it may swing round to the front.
  if (f || forward * 3.0f >= 1.0f) {
    rotationDamping = math::Lerp(0.0f, 3.0f, speed * 3.0f / 15.0f + 0.1f);
  } else if (forward * 3.0f <= -10.0f) {
    wantedYaw += 180.0f;
    rotationDamping = math::Lerp(0.0f, 3.0f, speed * 3.0f / 40.0f);
  }

  // 3. Turn the shorter way round.
  float yaw = math::LerpAngle(currentYaw, wantedYaw, rotationDamping * dt);

  // 4. Rise and fall, a metre lower at standstill.
  float h = math::Lerp(currentHeight, wantedHeight + math::Lerp(-1.0f, 0.0f, speed * 3.0f / 20.0f), heightDamping * dt);

  // 5. Behind the car at `distance` on the horizontal plane, at that height.
  Vec3 behind = math::Euler(0, yaw, 0) * math::kForward;
  Vec3 pos = car.position() - behind * distance;
  pos.y = h;
  self.SetPosition(pos);

  // 6. Look at a point just above the car.
  self.LookAt(car.position() + math::kUp * heightOffset);

  // 7. Keep pitch and yaw; roll by the smoothed tilt, at most 10 degrees.
  Vec3 e = self.eulerAngles();
  self.SetEulerAngles({e.x, e.y, std::clamp(tiltAngle, -10.0f, 10.0f)});
}

}  // namespace gw
