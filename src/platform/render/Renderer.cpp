/*
 * Keeps a renderer's materials either shared or its own, and puts it in and out of the render
 * system's list. The first materials() call swaps each entry of sharedMaterials for a copy in
 * place, and ownMaterials_ records that; OnDestroy reads the flag to decide whether there are
 * copies to hand back.
 */
#include "platform/render/Renderer.h"

#include "platform/core/Engine.h"
#include "platform/core/Entity.h"
#include "platform/render/Camera.h"
#include "platform/render/Material.h"
#include "platform/render/RenderSystem.h"

namespace gw {

GW_REGISTER(Renderer)

void Renderer::Reflect(TypeBuilder<Renderer>& t) { t.Field("materials", &Renderer::sharedMaterials); }

// Leaves exactly one entry, however many there were. Clearing the flag makes the next materials()
// call copy the new material instead of handing out the shared one.
void Renderer::SetSharedMaterial(std::shared_ptr<Material> m) {
  sharedMaterials.assign(1, std::move(m));
  ownMaterials_ = false;
}

const CacheVector<std::shared_ptr<Material>>& Renderer::materials() {
  if (!ownMaterials_) {
    if (sharedMaterials.empty()) sharedMaterials.push_back(std::make_shared<Material>());
    RenderSystem* rs = RenderSystem::Find();
    for (auto& m : sharedMaterials) {
      // A null entry gets a default material, so callers find no null pointers after the first
      // copy.
      if (!m)
        m = std::make_shared<Material>();
      else
        m = rs ? rs->OwnCopyOf(*m) : m->Clone();
    }
    ownMaterials_ = true;
  }
  return sharedMaterials;
}

Material* Renderer::material() { return materials().front().get(); }

bool Renderer::IsVisibleTo(const Camera& camera) const {
  if (!isActiveAndEnabled() || !camera.isActiveAndEnabled()) return false;
  if (!camera.DrawsLayer(entity().layer())) return false;
  return camera.frustum().Intersects(bounds());
}

void Renderer::OnDestroy() {
  // Own copies go back to the render system for the next renderer that needs one.
  if (!ownMaterials_) return;
  if (RenderSystem* rs = RenderSystem::Find())
    for (auto& m : sharedMaterials) rs->GiveBackMaterial(std::move(m));
}

void Renderer::OnEnable() { Engine::Get().GetSystem<RenderSystem>().Add(this); }
void Renderer::OnDisable() {
  visible_ = false;
  if (RenderSystem* rs = RenderSystem::Find()) rs->Remove(this);
}

}  // namespace gw
