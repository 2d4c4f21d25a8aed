#include "enemies/HitFlash.h"

#include "platform/core/Entity.h"
#include "platform/render/Material.h"
#include "platform/render/Renderer.h"

namespace gw {

GW_REGISTER(HitFlash)

void HitFlash::Reflect(TypeBuilder<HitFlash>& t) {
  t.Fields<&HitFlash::flashColor, &HitFlash::flashTime>().Methods<&HitFlash::Flash, &HitFlash::FlashC>();
}

// An enemy's first wake happens during play, but its clone is built ahead of it: the lists take
// their room with the component, so the wake finds them ready.
HitFlash::HitFlash() { tinted_.reserve(kRendererRoom); }

void HitFlash::Start() {
  CacheVector<Renderer*> found;
  entity().GetComponentsInChildren<Renderer>(found, true);
  tinted_.reserve(found.size());
  for (Renderer* r : found) {
    Material* m = r->material();  // an own copy, so one enemy's flash tints no other
    if (!m) continue;
    tinted_.push_back({Ref<Renderer>(r), m->color()});
  }
}

void HitFlash::Flash() {
  if (lit_ || !isActiveAndEnabled()) return;  // a flash under way is not restarted
  StartRoutine("FlashC");
}

Routine HitFlash::FlashC() {
  lit_ = true;
  for (auto& t : tinted_)
    if (Renderer* renderer = t.renderer.get()) renderer->material()->SetColor(flashColor);
  co_await WaitSeconds{flashTime};
  Restore();
}

void HitFlash::OnDisable() { Restore(); }

void HitFlash::Restore() {
  if (!lit_) return;
  for (auto& t : tinted_)
    if (Renderer* renderer = t.renderer.get()) renderer->material()->SetColor(t.colour);
  lit_ = false;
}

}  // namespace gw
