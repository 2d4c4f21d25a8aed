/*
 * Gives culling a world-space box for the particles drawn by this renderer, taken from the
 * ParticleSystem on the same entity and widened for mesh particles.
 */
#include "platform/render/ParticleSystemRenderer.h"

#include "platform/core/Entity.h"
#include "platform/render/ParticleSystem.h"

namespace gw {

GW_REGISTER(ParticleSystemRenderer)

void ParticleSystemRenderer::Reflect(TypeBuilder<ParticleSystemRenderer>& t) {
  t.Fields<&ParticleSystemRenderer::renderMode, &ParticleSystemRenderer::mesh>();
}

Bounds ParticleSystemRenderer::bounds() const {
  const ParticleSystem* ps = GetComponent<ParticleSystem>();
  if (!ps || ps->particleCount() == 0) return Bounds(transform().position(), Vec3(0));
  Bounds b = ps->bounds();
  if (renderMode == ParticleRenderMode::Mesh && mesh) {
    // A mesh particle reaches as far as its mesh does at its size.
    float reach = glm::length(glm::max(glm::abs(mesh->bounds().min()), glm::abs(mesh->bounds().max())));
    // The farthest corner's distance covers any rotation; size peaks at birth or death, hence the
    // max: reach 0.5, startSize 2 and endSizeMultiplier 3 add 3 per side.
    b.extents += Vec3(reach * ps->startSize * std::max(1.0f, ps->endSizeMultiplier));
  }
  return b;
}

}  // namespace gw
