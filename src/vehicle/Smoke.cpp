#include "vehicle/Smoke.h"

#include "platform/core/Entity.h"
#include "platform/render/ParticleSystem.h"
#include "vehicle/VehicleController.h"

namespace gw::vehicle {

void Smoke::Main(VehicleController& controller) {
  ParticleSystem* particles = exhaust.get();
  if (!particles) return;  // a car may come without an exhaust
  float q = controller.engine.currentRpm / controller.engine.maxRpm;
  particles->startSpeed = q * 4.0f + 1.0f;
  // Darker and more opaque as the engine works harder.
  float g = 0.6f - q / 3.0f;
  particles->startColor = Color(g, g, g, 1.0f - g);
  particles->emission.rateOverTime = q * 25.0f;
}

void Smoke::Reflect(RecordInfo<Smoke>& r) { r.Fields<&Smoke::exhaust>(); }

}  // namespace gw::vehicle
