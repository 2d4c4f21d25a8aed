/*
 * Turns the entity by speed times the frame time: 40 degrees per second over a 0.02 s frame gives
 * 0.8 degrees.
 */
#include "scenery/ConstantRotator.h"

#include "platform/core/Entity.h"
#include "platform/core/Time.h"

namespace gw {

GW_REGISTER(ConstantRotator)

void ConstantRotator::Reflect(TypeBuilder<ConstantRotator>& t) { t.Fields<&ConstantRotator::speed>(); }

void ConstantRotator::Update() { transform().Rotate(speed * Time::deltaTime(), Space::Self); }

}  // namespace gw
