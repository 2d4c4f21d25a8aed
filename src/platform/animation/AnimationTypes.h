#pragma once
namespace gw {
// Registers Animator and the AnimatorController asset loader (assets/animation/<Name>.json).
void RegisterPlatformAnimationTypes();
}  // namespace gw
