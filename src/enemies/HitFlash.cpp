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
  std::vector<Renderer*> found;
  entity().GetComponentsInChildren<Renderer>(found, true);
  for (Renderer* r : found) {
    Material* m = r->material();  // an own copy, so one enemy's flash tints no other
    if (!m) continue;
    renderers_.emplace_back(r);
    colours_.push_back(m->color());
  }
}

void HitFlash::Flash() {
  if (lit_ || !isActiveAndEnabled()) return;  // a flash under way is not restarted
  StartRoutine("FlashC");
}

Routine HitFlash::FlashC() {
  lit_ = true;
  for (auto& r : renderers_)
    if (Renderer* renderer = r.get()) renderer->material()->SetColor(flashColor);
  co_await WaitSeconds{flashTime};
  Restore();
}

void HitFlash::OnDisable() { Restore(); }

void HitFlash::Restore() {
  if (!lit_) return;
  for (std::size_t i = 0; i < renderers_.size(); ++i)
    if (Renderer* renderer = renderers_[i].get()) renderer->material()->SetColor(colours_[i]);
  lit_ = false;
}

}  // namespace gw
