/*
 * Takes its own transform in Start, then overwrites that transform's rotation from the followed
 * one each frame, doing nothing while either reference is empty.
 */
#include "scenery/RotationFollower.h"

#include "platform/core/Entity.h"

namespace gw {

GW_REGISTER(RotationFollower)

void RotationFollower::Reflect(TypeBuilder<RotationFollower>& t) {
  t.Fields<&RotationFollower::wTransform, &RotationFollower::myTransform>();
}

void RotationFollower::Start() { myTransform = &transform(); }

void RotationFollower::Update() {
  Transform* self = myTransform.get();
  Transform* followed = wTransform.get();
  if (self && followed) self->SetRotation(followed->rotation());
}

}  // namespace gw
