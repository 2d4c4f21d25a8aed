/*
 * Registers the autopilot component, so callers need not include its header.
 */
#include "autopilot/AutopilotTypes.h"

#include "autopilot/Autopilot.h"

namespace gw {
void RegisterAutopilotTypes() { RegisterTypes<Autopilot>(); }
}  // namespace gw
