#include "platform/input/InputTypes.h"

#include "platform/input/KeyBinding.h"

namespace gw {
void RegisterPlatformInputTypes() { RegisterTypes<KeyBinding>(); }
}  // namespace gw
