/*
 * Registers the vehicle components with the type system in one call; a new component joins them by
 * having its header included here and its class added to the template list.
 */
#include "vehicle/VehicleTypes.h"

#include "platform/core/Component.h"
#include "vehicle/CenterOfMassSetter.h"
#include "vehicle/ControlButtons.h"
#include "vehicle/Dashboard.h"
#include "vehicle/HoldButtonAxis.h"
#include "vehicle/KeyboardCarInput.h"
#include "vehicle/PressAxis.h"
#include "vehicle/SharedHoldButtonAxis.h"
#include "vehicle/TrailerController.h"
#include "vehicle/VehicleController.h"

namespace gw {
void RegisterVehicleTypes() {
  RegisterTypes<VehicleController, HoldButtonAxis, SharedHoldButtonAxis, PressAxis, ControlButtons,
                KeyboardCarInput, TrailerController, CenterOfMassSetter, Dashboard>();
}
}  // namespace gw
