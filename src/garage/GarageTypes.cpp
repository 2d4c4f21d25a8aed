#include "garage/GarageTypes.h"

namespace gw {
void RegisterGarageTypes() {}
}  // namespace gw
