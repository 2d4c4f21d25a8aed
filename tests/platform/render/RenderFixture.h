/*
 * Gives render tests a world and short ways to fill it. The platform's types are registered in
 * SetUp, after which the helpers create entities in the world and return the component a test
 * works with. A fixture that overrides SetUp must call this one first.
 */
#pragma once
// Headless worlds with cameras and renderers built in code.
#include <gtest/gtest.h>

#include "platform/core/Entity.h"
#include "platform/input/InputTypes.h"
#include "platform/render/Camera.h"
#include "platform/render/Material.h"
#include "platform/geometry/Mesh.h"
#include "platform/render/MeshFilter.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/ParticleSystem.h"
#include "platform/render/ParticleSystemRenderer.h"
#include "platform/render/RenderSystem.h"
#include "platform/render/RenderTypes.h"
#include "platform/ui/UiTypes.h"
#include "support/World.h"

namespace gw::testing {

// The tolerance applies to each axis separately, not to the distance between the points.
inline void ExpectVec3Near(Vec3 a, Vec3 b, float eps = 1e-3f) {
  EXPECT_NEAR(a.x, b.x, eps);
  EXPECT_NEAR(a.y, b.y, eps);
  EXPECT_NEAR(a.z, b.z, eps);
}

class RenderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    RegisterPlatformRenderTypes();
    RegisterPlatformUiTypes();
    RegisterPlatformInputTypes();
  }

  Camera* MakeCamera(const char* name, Vec3 pos, Vec3 euler = Vec3(0), bool main = true) {
    Entity* e = world.CreateEntity(name);
    if (main) e->tag = "MainCamera";
    e->transform().SetPosition(pos);
    e->transform().SetEulerAngles(euler);
    return e->AddComponent<Camera>();
  }
  MeshRenderer* MakeBox(const char* name, Vec3 pos, Vec3 scale = Vec3(1), const char* material = "Mobile/Diffuse") {
    Entity* e = world.CreateEntity(name);
    e->transform().SetPosition(pos);
    e->transform().SetLocalScale(scale);
    // The loaded box is 1 m a side, so the scale is also its size in metres. Boxes share this
    // mesh, and equal material texts share one material.
    e->AddComponent<MeshFilter>()->sharedMesh = world.engine().assets().Load<Mesh>("Box");
    auto* r = e->AddComponent<MeshRenderer>();
    r->SetSharedMaterial(world.engine().assets().Load<Material>(material));
    return r;
  }
  RenderSystem& render() { return world.engine().GetSystem<RenderSystem>(); }

  World world;
};

}  // namespace gw::testing
