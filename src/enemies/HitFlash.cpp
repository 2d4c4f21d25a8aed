#include "enemies/HitFlash.h"

#include "platform/core/Entity.h"
#include "platform/render/Material.h"
#include "platform/render/Renderer.h"

namespace gw {

GW_REGISTER(HitFlash)

void HitFlash::Reflect(TypeBuilder<HitFlash>& t) {
  t.Fields<&HitFlash::flashColor, &HitFlash::flashTime>().Methods<&HitFlash::Flash, &HitFlash::FlashC>();
}

void HitFlash::Start() {
  // An enemy's first wake happens during play: one block for what is found and one for what is
  // kept, rather than lists grown a renderer at a time.
  std::vector<Renderer*> found;
  found.reserve(16);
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
