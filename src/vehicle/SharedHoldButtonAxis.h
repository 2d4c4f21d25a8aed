#pragma once
// A hold button whose value and pressed flag are shared by every instance: the fire button.
// The weapon reads `pressing`.
#include "platform/core/Component.h"
#include "platform/core/Static.h"

namespace gw {

class SharedHoldButtonAxis : public Component {
  GW_COMPONENT(SharedHoldButtonAxis, Component)

  static Static<float> input;     // 0..1, shared
  float sensitivity = 3;  // per component
  static Static<bool> pressing;   // shared

  void Press() { pressing = true; }
  void Release() { pressing = false; }
  void OnPointerDown(const PointerEventData&) override { Press(); }
  void OnPointerUp(const PointerEventData&) override { Release(); }
  // Showing the button's screen starts it released.
  void OnEnable() override;
  // Each enabled instance moves the shared value once per frame.
  void Update() override;

  static void Reflect(TypeBuilder<SharedHoldButtonAxis>& t);
};

}  // namespace gw
