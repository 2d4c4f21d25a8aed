/*
 * Gathers the scenery components into a single registration call. A new component of this kind
 * needs its header included here and its type added to the list in RegisterSceneryTypes.
 */
#include "scenery/SceneryTypes.h"

#include "scenery/CameraFacingMesh.h"
#include "scenery/ConstantRotator.h"
#include "scenery/DoorAnimator.h"
#include "scenery/EmptyParentCleaner.h"
#include "scenery/FloatTween.h"
#include "scenery/LightFlicker.h"
#include "scenery/MapSpriteRotator.h"
#include "scenery/PlayerYawFollower.h"
#include "scenery/Rotator.h"
#include "scenery/RotationFollower.h"

namespace gw {
void RegisterSceneryTypes() {
  RegisterTypes<Rotator, ConstantRotator, FloatTween, RotationFollower, PlayerYawFollower, MapSpriteRotator,
      DoorAnimator, LightFlicker, EmptyParentCleaner, CameraFacingMesh>();
}
}  // namespace gw
