#pragma once
namespace gw {
// Registers KeyBinding.
void RegisterPlatformInputTypes();
}  // namespace gw
