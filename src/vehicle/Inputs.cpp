#include "vehicle/Inputs.h"

#include <algorithm>

#include "platform/input/Input.h"
#include "vehicle/KeyboardCarInput.h"
#include "vehicle/VehicleController.h"

namespace gw::vehicle {

void Inputs::Main(VehicleController& controller) {
  // 1. Whatever the latest frame left on the shared axes.
  xAxis = std::clamp(KeyboardCarInput::x.value(), -1.0f, 1.0f);
  yAxis = std::clamp(KeyboardCarInput::y.value(), -1.0f, 1.0f);
  // 2.
  direction = yAxis > 0 ? 1.0f : (yAxis == 0 ? 0.0f : -1.0f);
  // 3-4. Test keys: each flips its mode every physics step while held.
  if (Input::GetKey(KeyCode::Q)) controller.awd = !controller.awd;
  if (Input::GetKey(KeyCode::E)) controller.abs = !controller.abs;
  // 5. The brake state every drive step starts from.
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
