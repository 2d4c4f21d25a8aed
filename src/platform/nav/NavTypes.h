#pragma once
namespace gw {
// Registers NavMeshAgent and the scene's "navigation" settings block.
void RegisterPlatformNavTypes();
}  // namespace gw
