#pragma once
namespace gw {
// Makes every game component known to the type registry by name (scene data needs it).
void RegisterGameTypes();
}  // namespace gw
