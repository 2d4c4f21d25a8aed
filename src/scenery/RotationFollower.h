#pragma once
// Copies another transform's world rotation onto its own entity every frame.
#include "platform/core/Component.h"
#include "platform/core/Object.h"

namespace gw {

class RotationFollower : public Component {
  GW_COMPONENT(RotationFollower, Component)

  Ref<Transform> wTransform;   // whose rotation is copied, set in the scene
  Ref<Transform> myTransform;  // own transform, taken before the first frame

  void Start() override;
  void Update() override;

  static void Reflect(TypeBuilder<RotationFollower>& t);
};

}  // namespace gw
