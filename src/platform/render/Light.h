#pragma once
// A light. Directional lights shine along their entity's forward (+z) everywhere; point lights
// fall off to nothing at `range`. Switch one off by disabling the component.
#include <array>
#include <cstdint>

#include "platform/core/Component.h"

namespace gw {

enum class LightType { Directional, Point };
template <>
struct EnumNames<LightType> {
  static constexpr std::array<const char*, 2> names{"Directional", "Point"};
};

class Light final : public Component {
  GW_COMPONENT(Light, Component)

  LightType type = LightType::Point;  // scene data: "lightType" ("type" names the component there)
  Color color{1, 1, 1, 1};
  float intensity = 1.0f;  // brightness multiplier; point lights are drawn at intensity / 8
  float range = 10.0f;     // point lights, metres

  void OnEnable() override;
  void OnDisable() override;

  static void Reflect(TypeBuilder<Light>& t);

 private:
  friend class RenderSystem;
  int32_t slot_ = -1;
};

}  // namespace gw
