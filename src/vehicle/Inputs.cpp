#include "vehicle/Inputs.h"

#include <algorithm>

#include "platform/input/Input.h"
#include "vehicle/KeyboardCarInput.h"
#include "vehicle/VehicleController.h"

namespace gw::vehicle {

void Inputs::Main(VehicleController& controller) {
  // Whatever the latest frame left on the shared axes: several physics steps may see the same.
  xAxis = std::clamp(KeyboardCarInput::x.value(), -1.0f, 1.0f);
  yAxis = std::clamp(KeyboardCarInput::y.value(), -1.0f, 1.0f);
  direction = yAxis > 0 ? 1.0f : (yAxis == 0 ? 0.0f : -1.0f);
  // Keyboard shortcuts for the dashboard's switches. Deliberately level- not edge-triggered:
  // each flips its mode every physics step while held, so how it ends depends on how long it
  // was held. The dashboard buttons are the reliable way.
  if (Input::GetKey(KeyCode::Q)) controller.awd = !controller.awd;
  if (Input::GetKey(KeyCode::E)) controller.abs = !controller.abs;
  // The brake state every drive step starts from; the controller may add its own brake later.
  if (Input::GetKey(KeyCode::B)) {
    controller.brake = true;
    controller.brakeTorque = controller.maxBrakeTorque;
  } else {
    controller.brake = false;
    controller.brakeTorque = 0;
  }
}

void Inputs::Reflect(RecordInfo<Inputs>& r) {
  r.Fields<&Inputs::xAxis, &Inputs::yAxis, &Inputs::direction>();
}

}  // namespace gw::vehicle
