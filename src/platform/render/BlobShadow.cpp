/*
 * Keeps the component in the render system's list while it is enabled; disabling does nothing when
 * no render system is found, so no removal is tried.
 */
#include "platform/render/BlobShadow.h"

#include "platform/core/Engine.h"
#include "platform/render/RenderSystem.h"

namespace gw {

GW_REGISTER(BlobShadow)

void BlobShadow::Reflect(TypeBuilder<BlobShadow>& t) {
  t.Fields<&BlobShadow::size, &BlobShadow::strength, &BlobShadow::maxDistance,
      &BlobShadow::offsetY>();
}

void BlobShadow::OnEnable() { Engine::Get().GetSystem<RenderSystem>().Add(this); }
void BlobShadow::OnDisable() {
  if (RenderSystem* rs = RenderSystem::Find()) rs->Remove(this);
}

}  // namespace gw
