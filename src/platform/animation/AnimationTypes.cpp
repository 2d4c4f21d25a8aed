/*
 * Makes the Animator component known by type and registers the function that loads
 * AnimatorController assets by name.
 */
#include "platform/animation/AnimationTypes.h"

#include "platform/animation/Animator.h"
#include "platform/animation/AnimatorController.h"
#include "platform/data/Assets.h"

namespace gw {

void RegisterPlatformAnimationTypes() {
  RegisterTypes<Animator>();
  Assets::RegisterLoader<AnimatorController>(&AnimatorController::Load);
}

}  // namespace gw
