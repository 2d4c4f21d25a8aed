#include "vehicle/VehicleController.h"

#include <array>
#include <cmath>

#include "platform/core/Entity.h"
#include "platform/core/Log.h"
#include "platform/physics/Rigidbody.h"
#include "platform/physics/WheelCollider.h"

namespace gw {

GW_REGISTER(VehicleController)

using vehicle::AxleInfo;
using vehicle::WheelInfo;

namespace {
constexpr float kRpmToRadPerSec = 0.10472f;
}

void VehicleController::Start() { motorAxleCount = countPoweredAxles(); }

int VehicleController::countPoweredAxles() {
  int powered = 0;
  for (AxleInfo& axle : axleInfos) {
    // Fine sub-steps at every speed: the tyres need them to stay calm at rest and at speed.
    if (WheelCollider* left = axle.leftWheel.collider.get()) left->ConfigureVehicleSubsteps(5, 20, 20);
    if (WheelCollider* right = axle.rightWheel.collider.get()) right->ConfigureVehicleSubsteps(5, 20, 20);
    if (axle.motor) ++powered;
  }
  return powered;
}

void VehicleController::FixedUpdate() {
  // The records, in power-train order. The gearbox and engine see the previous step's input
  // and speeds; the rest of this step uses their output and this step's input.
  transmission.Main(*this);
  engine.Main(*this);
  sound.Main(*this);
  lights.Main(*this);
  smoke.Main(*this);
  inputs.Main(*this);
  // The dashboard may have switched an axle's drive since the last step.
  motorAxleCount = countPoweredAxles();
  // Kept for the engine's load, which compares this step's speed with the last one.
  previousSpeed = speed;
  // Signed forward speed in the car's own frame; standing still counts as forward.
  Rigidbody* body = body_.get();
  if (!body) body_ = body = GetComponent<Rigidbody>();
  if (!body) return ReportSceneError("rigid body");
  Vec3 localVelocity = transform().InverseTransformDirection(body->velocity());
  velocity = localVelocity.z;
  direction = velocity < 0 ? -1 : 1;
  speed = std::abs(velocity);
  // Reverse has a negative ratio, so pulling back there drives the car backwards.
  float y = transmission.gear == 0 ? -inputs.yAxis : inputs.yAxis;
  maxAvailableTorque = transmission.toWheelTorque * y;
  float steer = SteeringAngle(speed, inputs.xAxis);
  // Each axle's speed is the mean of its wheels' speeds, whichever way they turn.
  for (AxleInfo& axle : axleInfos) {
    WheelCollider* left = axle.leftWheel.collider.get();
    WheelCollider* right = axle.rightWheel.collider.get();
    if (!left || !right) return ReportSceneError("wheel collider");
    axle.axleRpm = (std::abs(left->rpm()) + std::abs(right->rpm())) * 0.5f;
  }
  // Torque distribution: all-wheel drive gives the slower axles and wheels more; the even split
  // halves each powered axle's share between its wheels, on the ground or not.
  std::size_t axleCount = axleInfos.size();
  if (awd) {
    if (axleScratch_ < axleCount) {
      axleEnabled_ = std::make_unique<bool[]>(axleCount);
      axleScratch_ = axleCount;
    }
    axleRpms_.resize(axleCount);
    axleTorques_.resize(axleCount);
    for (std::size_t i = 0; i < axleCount; ++i) {
      axleRpms_[i] = axleInfos[i].axleRpm;
      axleEnabled_[i] = axleInfos[i].motor;
    }
    TorqueSplit({axleEnabled_.get(), axleCount}, axleRpms_, maxAvailableTorque, axleTorques_);
    for (std::size_t i = 0; i < axleCount; ++i)
      if (axleInfos[i].motor) axleInfos[i].torque = axleTorques_[i];
    // Within each axle the slower wheel gets more, and a wheel in the air gets nothing.
    static constexpr std::array<bool, 2> kBoth{true, true};
    for (AxleInfo& axle : axleInfos) {
      WheelCollider& left = *axle.leftWheel.collider;
      WheelCollider& right = *axle.rightWheel.collider;
      // Right wheel first: the first share is the right wheel's, the second the left's.
      std::array<float, 2> wheelRpms{right.rpm(), left.rpm()};
      std::array<float, 2> split{};
      TorqueSplit(kBoth, wheelRpms, axle.torque, split);
      axle.rightWheel.torque = right.isGrounded() ? split[0] : 0.0f;
      axle.leftWheel.torque = left.isGrounded() ? split[1] : 0.0f;
    }
  } else {
    for (AxleInfo& axle : axleInfos) {
      if (!axle.motor) continue;
      axle.torque = maxAvailableTorque / static_cast<float>(motorAxleCount);
      axle.leftWheel.torque = axle.torque * 0.5f;
      axle.rightWheel.torque = axle.torque * 0.5f;
    }
  }
  // A wheel spinning far faster than the car moves gets no drive this step, left wheel first.
  for (AxleInfo& axle : axleInfos) {
    if (DetectWheelSlip(axle.leftWheel, speed)) axle.leftWheel.torque = 0;
    if (DetectWheelSlip(axle.rightWheel, speed)) axle.rightWheel.torque = 0;
  }
  // Throttle against the motion brakes at full strength. Deliberately the drive torque set above
  // stays on while it does. The speed gate lets a car standing still (which counts as moving
  // forward) pull away in reverse instead of braking on the spot; the input gate ignores a stick
  // that is only fading out. `inputs.direction` is a float: compared with ours as one.
  if (std::abs(inputs.yAxis) > 0.2f && inputs.direction != static_cast<float>(direction) && speed > 0.2f) {
    brake = true;
    brakeTorque = maxBrakeTorque;
  }
  // Onto the wheel colliders.
  for (AxleInfo& axle : axleInfos) {
    WheelCollider& left = *axle.leftWheel.collider;
    WheelCollider& right = *axle.rightWheel.collider;
    if (axle.steering) {
      left.steerAngle = steer * axle.steerCoeff;
      right.steerAngle = steer * axle.steerCoeff;
    }
    if (axle.motor) {
      left.motorTorque = axle.leftWheel.torque;
      right.motorTorque = axle.rightWheel.torque;
    } else {
      axle.torque = 0;
      left.motorTorque = 0;
      right.motorTorque = 0;
    }
    if (!brake) {
      left.brakeTorque = 0;
      right.brakeTorque = 0;
      continue;
    }
    // Anti-lock: the left wheel counts as locked below 2 × speed, the right below 5 × speed.
    // The asymmetry is intended; the handling was tuned with it.
    axle.leftWheel.brakeTorque = WheelBrakeTorque(brakeTorque, abs, speed, left.rpm(), 2.0f);
    axle.rightWheel.brakeTorque = WheelBrakeTorque(brakeTorque, abs, speed, right.rpm(), 5.0f);
    left.brakeTorque = axle.leftWheel.brakeTorque;
    right.brakeTorque = axle.rightWheel.brakeTorque;
  }
  UpdateWheelVisuals(axleInfos);
}

void VehicleController::TorqueSplit(std::span<const bool> enabled, std::span<float> rpms, float availableTorque,
                                    std::span<float> result) {
  for (float& r : result) r = 0;
  // The caller's speeds are made absolute in place, as documented.
  std::size_t n = 0;
  bool anyBelowOne = false;
  for (std::size_t i = 0; i < rpms.size(); ++i) {
    rpms[i] = std::abs(rpms[i]);
    if (!enabled[i]) continue;
    ++n;
    if (rpms[i] < 1.0f) anyBelowOne = true;
  }
  if (n == 1) {
    for (std::size_t i = 0; i < rpms.size(); ++i)
      if (enabled[i]) result[i] = availableTorque;
    return;
  }
  // A (nearly) stopped entry would take everything; share evenly instead.
  if (anyBelowOne) {
    for (std::size_t i = 0; i < rpms.size(); ++i)
      if (enabled[i]) result[i] = availableTorque / static_cast<float>(n);
    return;
  }
  // Weight each entry by how much slower than the total it turns.
  float total = 0;
  for (std::size_t i = 0; i < rpms.size(); ++i)
    if (enabled[i]) total += rpms[i];
  float weightSum = 0;
  for (std::size_t i = 0; i < rpms.size(); ++i)
    if (enabled[i]) {
      result[i] = 1.0f - rpms[i] / total;
      weightSum += result[i];
    }
  for (std::size_t i = 0; i < rpms.size(); ++i)
    if (enabled[i]) result[i] = result[i] / weightSum * availableTorque;
}

bool VehicleController::DetectWheelSlip(WheelInfo& wheel, float atSpeed) {
  const WheelCollider& collider = *wheel.collider;
  // Tyre surface speed, m/s.
  float surface = std::abs(collider.radius * collider.rpm() * kRpmToRadPerSec);
  // Slipping means the tyre surface outruns the car by a clear margin: half as fast again,
  // plus three metres a second.
  wheel.slip = surface > 1.5f * atSpeed + 3.0f;
  return wheel.slip;
}

void VehicleController::UpdateWheelVisuals(std::vector<AxleInfo>& axles) {
  for (AxleInfo& axle : axles) {
    UpdateWheel(axle.leftWheel);
    UpdateWheel(axle.rightWheel);
  }
}

void VehicleController::UpdateWheel(WheelInfo& wheel) {
  Transform* model = wheel.visual.get();
  if (!model) return;  // a wheel without a model still drives
  Vec3 position;
  Quat rotation;
  wheel.collider->GetWorldPose(position, rotation);
  model->SetPosition(position);
  model->SetRotation(rotation);
}

float VehicleController::WheelBrakeTorque(float totalBrakeTorque, bool antiLock, float carSpeed, float wheelRpm,
                                          float lockFactor) {
  // A wheel turning slower than lockFactor × speed counts as locked and is let go for this step.
  // Only above walking pace: at a crawl every wheel looks locked. The test sets the wheel's rpm
  // against the car's m/s, units mixed on purpose: the factors were tuned that way, and a wheel
  // really rolling turns far faster in rpm than the car's speed in m/s.
  if (antiLock && carSpeed > 0.5f && std::abs(wheelRpm) < lockFactor * carSpeed) return 0.0f;
  return totalBrakeTorque * 0.25f;
}

float VehicleController::SteeringAngle(float atSpeed, float xAxis) const {
  return maxSteeringAngle / (1.0f + atSpeed / 100.0f * speedSensitiveSteering) * xAxis;
}

void VehicleController::ReportSceneError(const char* what) {
  if (sceneErrorReported_) return;
  sceneErrorReported_ = true;
  Log::Error(std::string("VehicleController: missing ") + what, &entity());
}

void VehicleController::Reflect(TypeBuilder<VehicleController>& t) {
  t.Fields<&VehicleController::vehicleIsActive, &VehicleController::axleInfos,
      &VehicleController::engine, &VehicleController::transmission, &VehicleController::sound,
      &VehicleController::lights, &VehicleController::smoke, &VehicleController::inputs,
      &VehicleController::velocity, &VehicleController::speed, &VehicleController::previousSpeed,
      &VehicleController::direction, &VehicleController::speedSensitiveSteering,
      &VehicleController::maxSteeringAngle, &VehicleController::awd, &VehicleController::brake,
      &VehicleController::maxAvailableTorque, &VehicleController::motorAxleCount,
      &VehicleController::maxBrakeTorque, &VehicleController::brakeTorque,
      &VehicleController::abs>()
      .Methods<&VehicleController::Active>();
}

}  // namespace gw
