#include "platform/input/TouchControlsFade.h"

#include <algorithm>

#include "platform/core/Entity.h"
#include "platform/core/Time.h"
#include "platform/input/InputSystem.h"
#include "platform/ui/Graphic.h"

namespace gw {

GW_REGISTER(TouchControlsFade)

void TouchControlsFade::Reflect(TypeBuilder<TouchControlsFade>& t) {
  t.Fields<&TouchControlsFade::fadeSeconds, &TouchControlsFade::hiddenAlpha>();
}

void TouchControlsFade::Start() {
  std::vector<Graphic*> found;
  entity().GetComponentsInChildren<Graphic>(found, true);
  graphics_.reserve(found.size());
  for (Graphic* g : found) graphics_.emplace_back(Ref<Graphic>(g), g->color.a);
}

void TouchControlsFade::Update() {
  bool keys = Engine::Get().GetSystem<InputSystem>().keysInUse();
  float target = keys ? 0.0f : 1.0f;
  if (shown_ == target) return;
  // Unscaled: the controls answer the player's hands, paused time or not.
  float step = fadeSeconds > 0 ? Time::unscaledDeltaTime() / fadeSeconds : 1.0f;
  shown_ = target > shown_ ? std::min(target, shown_ + step) : std::max(target, shown_ - step);
  Apply();
}

void TouchControlsFade::OnDisable() {
  // Shown again while away, so the next panel that shows them starts from their laid-out look
  // until a key says otherwise.
  if (shown_ == 1.0f) return;
  shown_ = 1.0f;
  Apply();
}

void TouchControlsFade::Apply() {
  float k = hiddenAlpha + (1.0f - hiddenAlpha) * shown_;
  for (auto& [g, alpha] : graphics_)
    if (Graphic* graphic = g.get()) graphic->color.a = alpha * k;
}

}  // namespace gw
