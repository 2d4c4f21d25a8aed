// Registers this folder's component types with the engine's type registry.
#include "camera/CarCamera.h"

namespace gw {
void RegisterCameraTypes() { RegisterTypes<CarCamera>(); }
}  // namespace gw
