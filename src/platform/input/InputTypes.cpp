/*
 * Registers KeyBinding and TouchControlsFade together, in a single RegisterTypes call.
 */
#include "platform/input/InputTypes.h"

#include "platform/input/KeyBinding.h"
#include "platform/input/TouchControlsFade.h"

namespace gw {
void RegisterPlatformInputTypes() { RegisterTypes<KeyBinding, TouchControlsFade>(); }
}  // namespace gw
