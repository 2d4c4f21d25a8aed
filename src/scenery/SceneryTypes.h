#pragma once

namespace gw {
// Registers this folder's component types with the engine's type registry.
void RegisterSceneryTypes();
}  // namespace gw
