#pragma once
// Tints every renderer of the enemy's body for a moment, so the player sees a hit land. Called
// by the enemy's onHit event from its template ("Flash"); the body's own colours come back after
// `flashTime`, or at once if the enemy is parked mid-flash.
#include <vector>

#include "platform/core/CacheAllocator.h"
#include "platform/core/Component.h"
#include "platform/core/Math.h"
#include "platform/core/Object.h"

namespace gw {

class Renderer;

class HitFlash : public Component {
  GW_COMPONENT(HitFlash, Component)

  Color flashColor{1, 0.35f, 0.3f, 1};  // the tint of a hit
  float flashTime = 0.12f;              // seconds

  void Flash();
  Routine FlashC();

  HitFlash();
  void Start() override;
  void OnDisable() override;

  static void Reflect(TypeBuilder<HitFlash>& t);

 private:
  void Restore();
  struct Tinted {
    Ref<Renderer> renderer;
    Color colour;  // the renderer's own colour, taken before the first frame
  };
  static constexpr std::size_t kRendererRoom = 16;  // a body's renderers before the list grows
  CacheVector<Tinted> tinted_;  // made with every clone of an enemy in play
  bool lit_ = false;
};

}  // namespace gw
