#pragma once
// What draws an entity: the materials it draws with and whether any camera saw it. Visibility is
// computed every frame for every enabled camera, in every backend (headless included), after the
// after-all-updates steps: a renderer is visible when it is enabled, its entity is active, its
// layer is in the camera's culling mask and its world box touches the camera's view volume.
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/core/CacheAllocator.h"
#include "platform/core/Component.h"
#include "platform/geometry/Bounds.h"

namespace gw {

class Material;
class Camera;

class Renderer : public Component {
  GW_COMPONENT(Renderer, Component)

  // Shared materials, one per sub-mesh (scene data: "materials", a list of material names).
  CacheVector<std::shared_ptr<Material>> sharedMaterials;

  std::shared_ptr<Material> sharedMaterial() const {
    return sharedMaterials.empty() ? nullptr : sharedMaterials.front();
  }
  void SetSharedMaterial(std::shared_ptr<Material> m);
  // This renderer's own copy of its first material, made on first use, so that changing a
  // colour changes only this renderer (a fading decal among many).
  Material* material();
  // Own copies of every material.
  const CacheVector<std::shared_ptr<Material>>& materials();

  // Seen by at least one camera in the last rendered frame.
  bool isVisible() const { return visible_; }
  // Seen by this camera, judged now from the current poses.
  bool IsVisibleTo(const Camera& camera) const;

  // World-space box around what this renderer draws.
  virtual Bounds bounds() const = 0;

  void OnEnable() override;
  void OnDisable() override;
  void OnDestroy() override;

  static void Reflect(TypeBuilder<Renderer>& t);

 private:
  friend class RenderSystem;
  bool visible_ = false;
  bool ownMaterials_ = false;
  int32_t slot_ = -1;  // index in the render system's list
};

}  // namespace gw
