#pragma once
namespace gw {
// Registers the rendering components (Camera, MeshFilter, MeshRenderer, Light, ParticleSystem,
// ParticleSystemRenderer, BlobShadow), the asset loaders for meshes, materials, shaders and
// textures, and the scene's "render" settings block.
void RegisterPlatformRenderTypes();
}  // namespace gw
