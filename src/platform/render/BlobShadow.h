#pragma once
// A soft dark ellipse on whatever upward-facing surface lies below the entity (ground, ramps):
// the cheap shadow under a car. Drawn by the lit shaders, so it follows slopes for free.
#include <cstdint>

#include "platform/core/Component.h"

namespace gw {

class BlobShadow final : public Component {
  GW_COMPONENT(BlobShadow, Component)

  Vec2 size{2.2f, 4.4f};     // width (entity x) and length (entity z), metres
  float strength = 0.65f;    // darkening at the centre, 0..1
  float maxDistance = 4.0f;  // surfaces further below the entity than this get none
  float offsetY = 0.5f;      // surfaces up to this much above the entity's origin still darken

  void OnEnable() override;
  void OnDisable() override;

  static void Reflect(TypeBuilder<BlobShadow>& t);

 private:
  friend class RenderSystem;
  int32_t slot_ = -1;
};

}  // namespace gw
