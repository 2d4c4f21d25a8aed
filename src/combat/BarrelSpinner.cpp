#include "combat/BarrelSpinner.h"

#include "platform/core/Entity.h"
#include "platform/core/Time.h"

namespace gw {

GW_REGISTER(BarrelSpinner)

void BarrelSpinner::Reflect(TypeBuilder<BarrelSpinner>& t) {
  t.Fields<&BarrelSpinner::myTransform, &BarrelSpinner::s, &BarrelSpinner::rSpeed, &BarrelSpinner::speedV,
      &BarrelSpinner::crSpeed>()
      .Methods<&BarrelSpinner::PlayWFX, &BarrelSpinner::StopWFX>();
}

void BarrelSpinner::Start() { myTransform = &transform(); }

void BarrelSpinner::Update() {
  Transform* t = myTransform.get();
  if (!t) return;
  const float dt = Time::deltaTime();
  if (s) {
    if (crSpeed < rSpeed) crSpeed += dt * speedV;  // may pass rSpeed by one step
    t->Rotate(math::kRight, crSpeed * dt, Space::Self);
  } else if (crSpeed > 0) {
    crSpeed -= dt * speedV * 0.5f;  // the last step may turn back a little before it stops
    t->Rotate(math::kRight, crSpeed * dt, Space::Self);
  }
}

}  // namespace gw
