#include "scenery/SceneryTypes.h"

#include "scenery/CameraFacingMesh.h"

namespace gw {
void RegisterSceneryTypes() { RegisterTypes<CameraFacingMesh>(); }
}  // namespace gw
