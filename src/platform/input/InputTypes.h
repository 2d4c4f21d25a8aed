#pragma once
namespace gw {
// Registers KeyBinding and makes sure the input system exists.
void RegisterPlatformInputTypes();
}  // namespace gw
