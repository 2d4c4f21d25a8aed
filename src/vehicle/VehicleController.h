#pragma once
// Drives a car: each physics step it advances the power train and its effects, reads the
// driver's input and the car's speed, and sets steering, drive and brake torques on the wheel
// colliders. Sits on the car's root entity, next to its Rigidbody.
#include <memory>
#include <span>
#include <vector>

#include "platform/core/Component.h"
#include "vehicle/AxleInfo.h"
#include "vehicle/Engine.h"
#include "vehicle/Inputs.h"
#include "vehicle/Lighting.h"
#include "vehicle/Smoke.h"
#include "vehicle/Sound.h"
#include "vehicle/Transmission.h"

namespace gw {

class Rigidbody;

class VehicleController : public Component {
  GW_COMPONENT(VehicleController, Component)

  // Set by Active() and by the mission manager; the drive step runs either way.
  bool vehicleIsActive = false;
  // Every per-axle loop runs in this order; the gearbox takes the wheel radius from the left
  // wheel of the first axle.
  std::vector<vehicle::AxleInfo> axleInfos;
  vehicle::Engine engine;
  vehicle::Transmission transmission;
  vehicle::Sound sound;
  vehicle::Lighting lights;
  vehicle::Smoke smoke;
  vehicle::Inputs inputs;
  float velocity = 0;       // signed forward speed in the car's frame, m/s
  float speed = 0;          // |velocity|
  float previousSpeed = 0;  // speed of the previous step
  int direction = 0;        // -1 while velocity < 0, else +1
  float speedSensitiveSteering = 7;  // how fast the steering angle shrinks with speed
  float maxSteeringAngle = 42;       // degrees at standstill, full input
  bool awd = true;   // true: split by axle and wheel speed with a ground test; false: even split
  bool brake = false;              // braking this step
  float maxAvailableTorque = 0;    // drive torque for all powered axles together, N·m
  int motorAxleCount = 0;
  float maxBrakeTorque = 30000;    // total brake torque of a full brake, N·m
  float brakeTorque = 0;           // total brake torque this step, N·m
  bool abs = true;                 // anti-lock rule

  void Start() override;
  void FixedUpdate() override;  // the drive step

  // Also sets up the wheel colliders' sub-stepping, so changes to the axle list take effect.
  int countPoweredAxles();

  // Splits `availableTorque` over the enabled entries so that slower-turning ones get more.
  // Makes `rpms` absolute in place; writes every entry of `result` (same length as rpms).
  static void TorqueSplit(std::span<const bool> enabled, std::span<float> rpms, float availableTorque,
                          std::span<float> result);
  // Marks the wheel slipping (and returns true) when its surface outruns the car by far.
  static bool DetectWheelSlip(vehicle::WheelInfo& wheel, float speed);
  static void UpdateWheelVisuals(std::vector<vehicle::AxleInfo>& axles);
  static void UpdateWheel(vehicle::WheelInfo& wheel);  // model onto the collider's world pose

  // One wheel's share of the brake under the anti-lock rule. The left wheel is tested against
  // twice the car's speed and the right against five times it; the handling was tuned with that
  // asymmetry.
  static float WheelBrakeTorque(float totalBrakeTorque, bool antiLock, float carSpeed, float wheelRpm,
                                float lockFactor);
  // Steering angle in degrees for a speed and a steering input: shrinks with speed, no floor.
  float SteeringAngle(float atSpeed, float xAxis) const;

  void Active(bool state) { vehicleIsActive = state; }

  // A reference the step needs is missing from the scene: the step ends there. Logged once per
  // car so a broken scene is visible without flooding the log.
  void ReportSceneError(const char* what);

  static void Reflect(TypeBuilder<VehicleController>& t);

 private:
  // Scratch for the per-axle split, kept so the step does not allocate.
  std::vector<float> axleRpms_;
  std::vector<float> axleTorques_;
  std::unique_ptr<bool[]> axleEnabled_;
  std::size_t axleScratch_ = 0;
  // The car's rigid body, looked up again only when it is gone.
  Ref<Rigidbody> body_;
  bool sceneErrorReported_ = false;
};

}  // namespace gw
