/*
 * Takes its own transform in Start, then turns it each frame by rSpeed times the frame time: 100
 * over 0.02 s gives 2 degrees.
 */
#include "scenery/Rotator.h"

#include "platform/core/Entity.h"
#include "platform/core/Time.h"

namespace gw {

GW_REGISTER(Rotator)

void Rotator::Reflect(TypeBuilder<Rotator>& t) { t.Fields<&Rotator::rSpeed>(); }

void Rotator::Start() { myTransform = &transform(); }

void Rotator::Update() {
  if (Transform* self = myTransform.get()) self->Rotate(math::kUp, Time::deltaTime() * static_cast<float>(rSpeed));
}

}  // namespace gw
