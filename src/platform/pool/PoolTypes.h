#pragma once
namespace gw {
// The entity pool has no component types; this exists so every module registers the same way.
void RegisterPlatformPoolTypes();
}  // namespace gw
