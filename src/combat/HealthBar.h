#pragma once
// A small world-space bar over a unit: started with the unit's full health, scaled to what is
// left, optionally turned each frame to face the way the chase camera faces. Nothing in the level
// starts one; placed in a scene it only hides its graphic.
#include "platform/core/Component.h"

namespace gw {

class HealthBar : public Component {
  GW_COMPONENT(HealthBar, Component)

  Ref<Transform> ca;        // the chase camera's transform, taken when enabled
  Ref<Transform> mt;        // own transform
  float sh = 100;           // the full health the bar stands for
  bool hbRotation = false;  // copy the camera's rotation each frame

  void OnEnable() override;
  void Update() override;
  void SetStartHealth(int a);
  void SetStartAIHealth(int a);
  void SetStartGreenHealth(int a);
  void SetStartTargetHealth(int a);
  void SetHealth(int c);
  void SetHBColorG() {}  // a hook for a colour change; does nothing
  void DestroyHealth();

  static void Reflect(TypeBuilder<HealthBar>& t);

 private:
  Entity* Graphic() const;  // the first child, or null
};

}  // namespace gw
