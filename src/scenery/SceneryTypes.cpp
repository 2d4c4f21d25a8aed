#include "scenery/SceneryTypes.h"

namespace gw {
void RegisterSceneryTypes() {}
}  // namespace gw
