#pragma once
// Swings and slides a building's door open over `yTime` seconds and back over as long again.
// The arena spawner starts it when an enemy comes out of that door.
#include "platform/core/Component.h"
#include "platform/core/Object.h"

namespace gw {

class DoorAnimator : public Component {
  GW_COMPONENT(DoorAnimator, Component)

  bool doorAnim = false;   // opening in progress
  bool _doorAnim = false;  // closing in progress
  float yTime = 1;         // seconds of each half
  float xRSpeed = 0;       // degrees per second about local x
  float yRSpeed = 100;     // about local y
  float zRSpeed = 0;       // about local z
  float xMSpeed = 0;       // metres per second along local x
  float yMSpeed = 0;       // along local y
  float zMSpeed = 2;       // along local z
  float y = 0;             // seconds spent in the current half
  Ref<Transform> doorTransform;  // the door, set in the scene

  void DoorAnim();

  void Update() override;

  static void Reflect(TypeBuilder<DoorAnimator>& t);

 private:
  void Step(float sign, float dt);  // one frame's turn and slide, forward (+1) or back (-1)
};

}  // namespace gw
