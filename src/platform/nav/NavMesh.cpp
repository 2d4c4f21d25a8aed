/*
 * Static front for game code: each call is passed to the engine's NavMeshSystem, which does the
 * work, and HasMesh may bake the mesh on the way.
 */
#include "platform/nav/NavMesh.h"

#include "platform/core/Engine.h"
#include "platform/nav/NavMeshSystem.h"

namespace gw {

bool NavMesh::SamplePosition(Vec3 source, NavMeshHit& hit, float maxDistance, int areaMask) {
  return Engine::Get().GetSystem<NavMeshSystem>().SamplePosition(source, hit, maxDistance, areaMask);
}

bool NavMesh::HasMesh() { return Engine::Get().GetSystem<NavMeshSystem>().EnsureMesh(); }

void NavMesh::Invalidate() { Engine::Get().GetSystem<NavMeshSystem>().Invalidate(); }

}  // namespace gw
