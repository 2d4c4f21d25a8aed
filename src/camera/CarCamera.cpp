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
  // The car given in the scene, else the player's car through its health component.
  if (!playerCar) {
    PlayerHealth* ph = PlayerHealth::instance();
    if (!ph) return;
    playerCar = &ph->transform();
  }
  playerRigid = playerCar->GetComponent<Rigidbody>();
  cam = GetComponent<Camera>();
}

void CarCamera::Update() {
  // No car (never found, or destroyed): look again, and place nothing this frame.
  if (!playerCar) {
    Start();
    return;
  }
  // Follow a rigid body that was replaced.
  Rigidbody* body = playerCar->GetComponent<Rigidbody>();
  if (playerRigid.get() != body) playerRigid = body;
  Vec3 v = body ? body->velocity() : Vec3(0);
  float dt = Time::deltaTime();
  // Roll against the sideways slide: a degree per metre a second of slide, eased in.
  float tiltTarget = std::clamp(-playerCar->InverseTransformDirection(v).x, -35.0f, 35.0f);
  tiltAngle = math::Lerp(tiltAngle, tiltTarget, 2.0f * dt);
  // The camera may have been replaced.
  if (!cam) cam = GetComponent<Camera>();
  // Wider view with speed, full at 50 m/s (3 is the game's speed scale, as on the dashboard).
  if (cam) cam->fieldOfView = math::Lerp(minimumFOV, maximumFOV, math::Magnitude(v) * 3.0f / 150.0f);
}

void CarCamera::LateUpdate() {
  if (!playerCar || !playerRigid) return;
  Transform& self = transform();
  Transform& car = *playerCar;
  float dt = Time::deltaTime();

  // Where the camera wants to be: behind the car's heading, `height` above it.
  Vec3 v = playerRigid->velocity();
  float speed = math::Magnitude(v);
  float forward = playerRigid->transform().InverseTransformDirection(v).z;
  float wantedYaw = car.eulerAngles().y;
  float wantedHeight = car.position().y + height;
  float currentYaw = self.eulerAngles().y;
  float currentHeight = self.position().y;

  // Turning rate: faster with speed; while reversing fast it swings round to face the front.
  // Deliberately no branch for reversing slowly: the rate set last carries on there, so the
  // camera does not jump between the two.
  if (f || forward * 3.0f >= 1.0f) {
    rotationDamping = math::Lerp(0.0f, 3.0f, speed * 3.0f / 15.0f + 0.1f);
  } else if (forward * 3.0f <= -10.0f) {
    wantedYaw += 180.0f;
    rotationDamping = math::Lerp(0.0f, 3.0f, speed * 3.0f / 40.0f);
  }

  // Turn the shorter way round.
  float yaw = math::LerpAngle(currentYaw, wantedYaw, rotationDamping * dt);

  // Rise and fall with the car; a metre lower at standstill, full height from about 6.7 m/s.
  float h = math::Lerp(currentHeight, wantedHeight + math::Lerp(-1.0f, 0.0f, speed * 3.0f / 20.0f), heightDamping * dt);

  // Behind the car at `distance` on the horizontal plane, at that height.
  Vec3 behind = math::Euler(0, yaw, 0) * math::kForward;
  Vec3 pos = car.position() - behind * distance;
  pos.y = h;
  self.SetPosition(pos);

  // Look at a point just above the car.
  self.LookAt(car.position() + math::kUp * heightOffset);

  // Keep pitch and yaw; roll by the smoothed tilt, at most 10 degrees.
  Vec3 e = self.eulerAngles();
  self.SetEulerAngles({e.x, e.y, std::clamp(tiltAngle, -10.0f, 10.0f)});
}

}  // namespace gw
