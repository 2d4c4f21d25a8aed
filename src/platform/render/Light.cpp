/*
 * Adds a light to the render system while it is enabled and takes it out when it is disabled.
 */
#include "platform/render/Light.h"

#include "platform/core/Engine.h"
#include "platform/render/RenderSystem.h"

namespace gw {

GW_REGISTER(Light)

void Light::Reflect(TypeBuilder<Light>& t) {
  t.Field("lightType", &Light::type)
      .Fields<&Light::color, &Light::intensity, &Light::range>();
}

void Light::OnEnable() { Engine::Get().GetSystem<RenderSystem>().Add(this); }
void Light::OnDisable() {
  // Find may give null, and then there is no list to leave.
  if (RenderSystem* rs = RenderSystem::Find()) rs->Remove(this);
}

}  // namespace gw
