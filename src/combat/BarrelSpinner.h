#pragma once
// Spins a gun barrel up about its own x axis while firing and lets it run down afterwards.
#include "platform/core/Component.h"

namespace gw {

class BarrelSpinner : public Component {
  GW_COMPONENT(BarrelSpinner, Component)

  Ref<Transform> myTransform;  // own transform, taken before the first frame
  bool s = false;              // spinning asked for
  float rSpeed = 500;          // target spin, degrees per second
  float speedV = 900;          // spin-up, degrees per second squared (spin-down at half)
  float crSpeed = 0;           // current spin

  void PlayWFX() { s = true; }
  void StopWFX() { s = false; }
  void Start() override;
  void Update() override;

  static void Reflect(TypeBuilder<BarrelSpinner>& t);
};

}  // namespace gw
