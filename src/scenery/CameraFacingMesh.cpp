/*
 * Rewrites a private copy of the particle mesh before each camera draws it, starting from the
 * vertices saved in Awake so that rounding errors do not build up.
 */
#include "scenery/CameraFacingMesh.h"

#include "platform/core/Entity.h"
#include "platform/render/Camera.h"
#include "platform/geometry/Mesh.h"
#include "platform/render/ParticleSystemRenderer.h"

namespace gw {

GW_REGISTER(CameraFacingMesh)

void CameraFacingMesh::Awake() {
  ParticleSystemRenderer* r = GetComponent<ParticleSystemRenderer>();
  if (!r || !r->mesh) return;
  mesh = r->mesh->Clone();
  r->mesh = mesh;
  vertices = mesh->vertices();
  rvertices.resize(vertices.size());
}

void CameraFacingMesh::OnWillRenderObject() {
  Camera* cam = Camera::current();
  if (!mesh || !cam) return;
  Quat q = math::LookRotation(cam->transform().forward(), cam->transform().up());
  Quat p = glm::inverse(transform().rotation());
  // q turns the vertex to the camera's axes; p goes on top to cancel the entity's own rotation.
  for (std::size_t i = 0; i < vertices.size(); ++i) rvertices[i] = p * (q * vertices[i]);
  mesh->SetVertices(rvertices);
}

}  // namespace gw
