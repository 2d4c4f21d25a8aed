/*
 * One call registers both cameras and the vehicle selector, keeping their headers from callers.
 */
#include "camera/CameraTypes.h"

#include "camera/CarCamera.h"
#include "camera/OrbitCamera.h"
#include "camera/VehicleSelector.h"

namespace gw {
void RegisterCameraTypes() { RegisterTypes<CarCamera, OrbitCamera, VehicleSelector>(); }
}  // namespace gw
