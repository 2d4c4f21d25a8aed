#pragma once
// On a scene with several cars: only the car the orbit camera looks at drives and is heard, and
// a click with the second or third mouse button on another car (or a tap on it, or a short
// press of a gamepad shoulder, which steps through the cars) makes it the orbit camera's target.
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Object.h"
#include "platform/physics/Physics.h"

namespace gw {

class AudioSource;
class OrbitCamera;

class VehicleSelector : public Component {
  GW_COMPONENT(VehicleSelector, Component)

  std::vector<Entity*> vehicles;  // the entities tagged "Vehicle", found this frame
  RaycastHit hit;                 // the last ray hit

  float tapTime = 0.3f;      // seconds: a touch shorter than this, that stays put, is a tap
  float tapSlop = 12;        // pixels a tap may wander

  void Update() override;

  // Makes the "Vehicle" entity hit by a ray through this screen point the target. True when one
  // was hit.
  bool SelectAt(Vec2 screenPoint);
  // Makes the next (step 1) or previous (step -1) tagged car the target, in scene order.
  void SelectNext(int step);

  static void Reflect(TypeBuilder<VehicleSelector>& t);

 private:
  void FindVehicles();
  void TapSelect();
  void ShoulderSelect(OrbitCamera& orbit);
  void Hear(Entity& vehicle, bool heard);
  std::vector<AudioSource*> sources_;  // scratch for Hear, kept so the frame does not allocate
  int tapFinger_ = -1;
  float tapAge_ = 0;
  Vec2 tapStart_{0};
  float shoulderHeld_[2] = {0, 0};
};

}  // namespace gw
