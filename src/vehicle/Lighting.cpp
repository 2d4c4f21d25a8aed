/*
 * Sets both rear lights from the gear just chosen and the brake flag left by the previous step,
 * since the controller runs this after the transmission but before the inputs.
 */
#include "vehicle/Lighting.h"

#include "platform/core/Entity.h"
#include "platform/render/Light.h"
#include "vehicle/VehicleController.h"

namespace gw::vehicle {

void Lighting::Main(VehicleController& controller) {
  Light* left = rearLeft.get();
  Light* right = rearRight.get();
  if (!left || !right) return;  // a car may come without rear lights
  // Neutral is gear 1, so it stays dim unless braking.
  float intensity = (controller.transmission.gear < 1 || controller.brake) ? 8.0f : 4.0f;
  left->intensity = intensity;
  right->intensity = intensity;
}

void Lighting::Reflect(RecordInfo<Lighting>& r) {
  r.Fields<&Lighting::rearLeft, &Lighting::rearRight>();
}

}  // namespace gw::vehicle
