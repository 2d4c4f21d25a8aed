/*
 * Keeps a world-space bar in step with a unit's health. OnEnable takes the camera and own
 * transforms and hides the graphic; one of the SetStart methods then stores the full health in sh
 * and shows it. SetHealth scales the bar against sh, so a start call has to come before it.
 */
#include "combat/HealthBar.h"

#include "camera/CarCamera.h"
#include "platform/core/Engine.h"
#include "platform/core/Entity.h"
#include "platform/core/Log.h"

namespace gw {

GW_REGISTER(HealthBar)

void HealthBar::Reflect(TypeBuilder<HealthBar>& t) {
  t.Fields<&HealthBar::ca, &HealthBar::mt, &HealthBar::sh, &HealthBar::hbRotation>()
      .Methods<&HealthBar::SetStartHealth, &HealthBar::SetStartAIHealth, &HealthBar::SetStartGreenHealth,
          &HealthBar::SetStartTargetHealth, &HealthBar::SetHealth, &HealthBar::SetHBColorG,
          &HealthBar::DestroyHealth>();
}

Entity* HealthBar::Graphic() const {
  const Transform* own = mt.get();
  // OnEnable must have filled mt by now; without it or without a child the callers skip the
  // graphic and carry on.
  if (!own || own->childCount() == 0) {
    Log::Error("HealthBar: the bar has no graphic child", &entity());
    return nullptr;
  }
  return &own->GetChild(0)->entity();
}

void HealthBar::OnEnable() {
  CarCamera* camera = FindObjectOfType<CarCamera>();
  ca = camera ? &camera->transform() : nullptr;
  mt = &transform();
  if (Entity* g = Graphic()) g->SetActive(false);
}

void HealthBar::Update() {
  if (!hbRotation) return;
  const Transform* camera = ca.get();
  if (Transform* own = mt.get(); own && camera) own->SetRotation(camera->rotation());
}

void HealthBar::SetStartHealth(int a) {
  transform().SetLocalEulerAngles(Vec3(0, -90, 0));
  transform().SetParent(nullptr, true);
  // Set after the detaching, so the scale of 1 no longer depends on a parent.
  transform().SetLocalScale(Vec3(1));
  sh = static_cast<float>(a);
  if (Entity* g = Graphic()) g->SetActive(true);
}

void HealthBar::SetStartAIHealth(int a) {
  transform().SetLocalScale(Vec3(1));
  sh = static_cast<float>(a);
  if (Entity* g = Graphic()) g->SetActive(true);
  hbRotation = true;
}

void HealthBar::SetStartGreenHealth(int a) {
  transform().SetLocalScale(Vec3(1));
  sh = static_cast<float>(a);
  if (Entity* g = Graphic()) {
    g->transform().SetLocalRotation(math::Identity());
    g->SetActive(true);
  }
  hbRotation = true;
}

void HealthBar::SetStartTargetHealth(int a) { SetStartGreenHealth(a); }

void HealthBar::SetHealth(int c) {
  if (Transform* own = mt.get()) {
    // With sh at 80 and c at 20 the factor is 0.25, applied to width and depth while height stays
    // 1. Nothing clamps it, and sh must not be 0.
    const float f = static_cast<float>(c) / sh;
    own->SetLocalScale(Vec3(f, 1, f));
  }
}

void HealthBar::DestroyHealth() { entity().SetActive(false); }

}  // namespace gw
