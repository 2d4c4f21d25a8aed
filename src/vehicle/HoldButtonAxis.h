#pragma once
// An on-screen hold button whose value ramps toward 1 while held and back to 0 when let go,
// so a tap on the gas fades in rather than jumping.
#include "platform/core/Component.h"

namespace gw {

class HoldButtonAxis : public Component {
  GW_COMPONENT(HoldButtonAxis, Component)

  float input = 0;        // 0..1
  float sensitivity = 5;  // units per second; 5 ramps fully in 0.2 s
  bool pressing = false;

  void Press() { pressing = true; }
  void Release() { pressing = false; }
  void OnPointerDown(const PointerEventData&) override { Press(); }
  void OnPointerUp(const PointerEventData&) override { Release(); }
  void Update() override;

  // One frame of the ramp, shared by every hold-button kind.
  static void Ramp(float& value, bool held, float rate, float frameTime);

  static void Reflect(TypeBuilder<HoldButtonAxis>& t);
};

}  // namespace gw
