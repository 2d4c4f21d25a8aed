/*
 * Connects rendering to the data layer: one registration function hands over the component types,
 * a loader for each asset type and the reader of a scene's "render" block. The loaders turn an
 * asset name into a mesh, texture, material or shader, and report a name they cannot use by
 * throwing DataError instead of returning null.
 */
#include "platform/render/RenderTypes.h"

#include "platform/core/DataNode.h"
#include "platform/core/Engine.h"
#include "platform/data/Assets.h"
#include "platform/data/SceneLoader.h"
#include "platform/render/BlobShadow.h"
#include "platform/render/Camera.h"
#include "platform/render/Light.h"
#include "platform/render/Material.h"
#include "platform/geometry/Mesh.h"
#include "platform/render/MeshFilter.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/ParticleSystem.h"
#include "platform/render/ParticleSystemRenderer.h"
#include "platform/render/RenderInternal.h"
#include "platform/render/RenderSystem.h"
#include "platform/render/Texture.h"

namespace gw {

namespace {

std::shared_ptr<Asset> LoadMesh(Assets&, const std::string& name) {
  if (name == "Box") return Mesh::Box();
  if (name == "Cylinder") return Mesh::Cylinder();
  if (name == "Sphere") return Mesh::Sphere();
  if (name == "Capsule") return Mesh::Capsule();
  if (name == "Plane") return Mesh::Plane();
  if (name == "Quad") return Mesh::Quad();
  if (name == "Ramp") return Mesh::Ramp();
  throw DataError(name, "unknown mesh (built-in meshes: Box, Cylinder, Sphere, Capsule, Plane, Quad, Ramp)");
}

// Built-in names are compared first, so a file called White.png is never reached through "White";
// any other name, such as "Smoke", is looked up as textures/Smoke.png.
std::shared_ptr<Asset> LoadTexture(Assets& assets, const std::string& name) {
  if (name == "White") return Texture::Solid({1, 1, 1, 1});
  if (name == "Checker") return Texture::Checker({0.85f, 0.85f, 0.85f, 1}, {0.6f, 0.6f, 0.6f, 1});
  if (name == "SoftParticle") return Texture::SoftParticle();
  if (name == "Grid") return Texture::Grid({0.8f, 0.8f, 0.8f, 1}, {0.55f, 0.55f, 0.55f, 1});
  if (name == "Circle") return Texture::Circle();
  if (name == "RoundedRect") return Texture::RoundedRect();
  std::string path = assets.Resolve("textures/" + name + ".png");
  auto t = Texture::LoadFile(path);
  if (!t) throw DataError(name, "unknown texture (no built-in image and no file " + path + ")");
  return t;
}

// The name is itself the material's description, parsed by FromDescription, whose error text
// becomes the DataError's message.
std::shared_ptr<Asset> LoadMaterial(Assets&, const std::string& name) {
  std::string error;
  auto m = Material::FromDescription(name, &error);
  if (!m) throw DataError(name, error);
  return m;
}

std::shared_ptr<Asset> LoadShader(Assets&, const std::string& name) {
  auto s = MakeBuiltinShader(name);
  if (!s) throw DataError(name, "unknown shader");
  return s;
}

}  // namespace

void RegisterPlatformRenderTypes() {
  RegisterTypes<Camera, MeshFilter, Renderer, MeshRenderer, Light, ParticleSystem, ParticleSystemRenderer, BlobShadow>();
  Assets::RegisterLoader<Mesh>(LoadMesh);
  Assets::RegisterLoader<Texture>(LoadTexture);
  Assets::RegisterLoader<Material>(LoadMaterial);
  Assets::RegisterLoader<Shader>(LoadShader);
  SceneLoader::RegisterSettings("render", [](Engine& engine, const DataNode& node) {
    // Starting from defaults rather than the live settings means keys left out of the block take
    // their default: with only fogEnd given, fogStart is 60. The live settings are replaced in one
    // assignment, after the whole block is read.
    RenderSettings s;
    RenderSystem::ReadSettings(s, node);
    engine.GetSystem<RenderSystem>().settings = s;
  });
}

}  // namespace gw
