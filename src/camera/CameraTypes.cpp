#include "camera/CameraTypes.h"

#include "camera/CarCamera.h"

namespace gw {
void RegisterCameraTypes() { RegisterTypes<CarCamera>(); }
}  // namespace gw
