#pragma once
// Draws the particles of the ParticleSystem on the same entity: camera-facing quads, or one
// copy of `mesh` per particle (turned by the particle's rotation, scaled by its size).
#include <array>
#include <memory>

#include "platform/geometry/Mesh.h"
#include "platform/render/Renderer.h"

namespace gw {

enum class ParticleRenderMode { Billboard, Mesh };
template <>
struct EnumNames<ParticleRenderMode> {
  static constexpr std::array<const char*, 2> names{"Billboard", "Mesh"};
};

class ParticleSystemRenderer final : public Renderer {
  GW_COMPONENT(ParticleSystemRenderer, Renderer)

  ParticleRenderMode renderMode = ParticleRenderMode::Billboard;
  std::shared_ptr<Mesh> mesh;  // for Mesh mode (scene data: a mesh name)

  Bounds bounds() const override;

  static void Reflect(TypeBuilder<ParticleSystemRenderer>& t);
};

}  // namespace gw
