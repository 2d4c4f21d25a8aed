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
    // 1. Fine sub-steps at every speed: the tyres need them to stay calm at rest and at speed.
    if (WheelCollider* left = axle.leftWheel.collider.get()) left->ConfigureVehicleSubsteps(5, 20, 20);
    if (WheelCollider* right = axle.rightWheel.collider.get()) right->ConfigureVehicleSubsteps(5, 20, 20);
    // 2.
    if (axle.motor) ++powered;
  }
  return powered;
}

void VehicleController::FixedUpdate() {
  // 1. The records, in power-train order. The gearbox and engine see the previous step's input
  // and speeds; the rest of this step uses their output and this step's input.
  transmission.Main(*this);
  engine.Main(*this);
  sound.Main(*this);
  lights.Main(*this);
  smoke.Main(*this);
  inputs.Main(*this);
  // 2.
  motorAxleCount = countPoweredAxles();
  // 3.
  previousSpeed = speed;
  // 4. Signed forward speed in the car's own frame.
  Rigidbody* body = body_.get();
  if (!body) body_ = body = GetComponent<Rigidbody>();
  if (!body) return ReportSceneError("rigid body");
  Vec3 localVelocity = transform().InverseTransformDirection(body->velocity());
  velocity = localVelocity.z;
  direction = velocity < 0 ? -1 : 1;
  speed = std::abs(velocity);
  // 5. Reverse has a negative ratio, so pulling back there drives the car backwards.
  float y = transmission.gear == 0 ? -inputs.yAxis : inputs.yAxis;
  maxAvailableTorque = transmission.toWheelTorque * y;
  // 6.
  float steer = SteeringAngle(speed, inputs.xAxis);
  // 7.
  for (AxleInfo& axle : axleInfos) {
    WheelCollider* left = axle.leftWheel.collider.get();
    WheelCollider* right = axle.rightWheel.collider.get();
    if (!left || !right) return ReportSceneError("wheel collider");
    axle.axleRpm = (std::abs(left->rpm()) + std::abs(right->rpm())) * 0.5f;
  }
  // 8. Torque distribution.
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
  // 9. Spinning wheels get no drive.
  for (AxleInfo& axle : axleInfos) {
    if (DetectWheelSlip(axle.leftWheel, speed)) axle.leftWheel.torque = 0;
    if (DetectWheelSlip(axle.rightWheel, speed)) axle.rightWheel.torque = 0;
  }
  // 10. Throttle against the motion brakes at full strength (the drive torque stays on).
  if (std::abs(inputs.yAxis) > 0.2f && inputs.direction != static_cast<float>(direction) && speed > 0.2f) {
    brake = true;
    brakeTorque = maxBrakeTorque;
  }
  // 11. Onto the wheel colliders.
  for (AxleInfo& axle : axleInfos) {
    WheelCollider& left = *axle.leftWheel.collider;
    WheelCollider& right = *axle.rightWheel.collider;
    // 11.1
    if (axle.steering) {
      left.steerAngle = steer * axle.steerCoeff;
      right.steerAngle = steer * axle.steerCoeff;
    }
    // 11.2
    if (axle.motor) {
      left.motorTorque = axle.leftWheel.torque;
      right.motorTorque = axle.rightWheel.torque;
    } else {
      axle.torque = 0;
      left.motorTorque = 0;
      right.motorTorque = 0;
    }
    // 11.3
    if (!brake) {
      left.brakeTorque = 0;
      right.brakeTorque = 0;
      continue;
    }
    // 11.4
    axle.leftWheel.brakeTorque = WheelBrakeTorque(brakeTorque, abs, speed, left.rpm(), 2.0f);
    axle.rightWheel.brakeTorque = WheelBrakeTorque(brakeTorque, abs, speed, right.rpm(), 5.0f);
    // 11.5
    left.brakeTorque = axle.leftWheel.brakeTorque;
    right.brakeTorque = axle.rightWheel.brakeTorque;
  }
  // 12.
  UpdateWheelVisuals(axleInfos);
}

void VehicleController::TorqueSplit(std::span<const bool> enabled, std::span<float> rpms, float availableTorque,
                                    std::span<float> result) {
  // 1.
  for (float& r : result) r = 0;
  // 2.
  std::size_t n = 0;
  bool anyBelowOne = false;
  for (std::size_t i = 0; i < rpms.size(); ++i) {
    rpms[i] = std::abs(rpms[i]);
    if (!enabled[i]) continue;
    ++n;
    if (rpms[i] < 1.0f) anyBelowOne = true;
  }
  // 3.
  if (n == 1) {
    for (std::size_t i = 0; i < rpms.size(); ++i)
      if (enabled[i]) result[i] = availableTorque;
    return;
  }
  // 4. A (nearly) stopped entry would take everything; share evenly instead.
  if (anyBelowOne) {
    for (std::size_t i = 0; i < rpms.size(); ++i)
      if (enabled[i]) result[i] = availableTorque / static_cast<float>(n);
    return;
  }
  // 5. Weight each entry by how much slower than the total it turns.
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
  // 1. Tyre surface speed, m/s.
  float surface = std::abs(collider.radius * collider.rpm() * kRpmToRadPerSec);
  // 2.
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
  // Only above walking pace: at a crawl every wheel looks locked.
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
