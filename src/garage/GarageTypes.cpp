#include "garage/GarageTypes.h"

#include "garage/UpgradePanel.h"

namespace gw {
void RegisterGarageTypes() { RegisterTypes<UpgradePanel>(); }
}  // namespace gw
