#include "missions/MarkerPulse.h"

#include "platform/core/Entity.h"
#include "platform/tween/Tween.h"

namespace gw {

GW_REGISTER(MarkerPulse)

void MarkerPulse::Start() {
  // A marker without a model has nothing to pulse.
  if (transform().childCount() == 0) return;
  Entity& child = transform().GetChild(0)->entity();
  child.SetActive(true);
  Tween::Scale(child, Vec3(10, 4, 10), 1).SetEase(Ease::InOutSine).SetLoops(-1, LoopType::Restart);
}

}  // namespace gw
