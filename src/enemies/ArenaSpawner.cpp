#include "enemies/ArenaSpawner.h"

#include "platform/core/Engine.h"
#include "platform/core/Random.h"
#include "platform/nav/NavMesh.h"
#include "platform/pool/EntityPool.h"
#include "platform/render/Camera.h"
#include "scenery/DoorAnimator.h"

namespace gw {

GW_REGISTER(ArenaSpawner)

Static<int> ArenaSpawner::aiC{0};
Static<int> ArenaSpawner::boxC{0};

namespace {
constexpr float kMeshReach = 10;  // a spawn point further than this above the mesh spawns nothing
}

void ArenaSpawner::Reflect(TypeBuilder<ArenaSpawner>& t) {
  t.Fields<&ArenaSpawner::maxAI, &ArenaSpawner::spawnT, &ArenaSpawner::boxT, &ArenaSpawner::aiList,
      &ArenaSpawner::pointList, &ArenaSpawner::boxList, &ArenaSpawner::boxPointList,
      &ArenaSpawner::maxBox, &ArenaSpawner::r, &ArenaSpawner::rBox, &ArenaSpawner::mainCamera,
      &ArenaSpawner::widthThresold, &ArenaSpawner::heightThresold>()
      .Methods<&ArenaSpawner::SpawnAI, &ArenaSpawner::SpawnBox>();
}

void ArenaSpawner::Start() {
  mainCamera = Camera::main();
  aiC = 0;
  boxC = 0;
  // The enemies' pools grow to the cap now, so that enemies come out of their doors in play
  // without cloning (any mix of templates can be out at once).
  for (const Ref<Entity>& templ : aiList)
    if (const Entity* t = templ.get()) EntityPool::Reserve(*t, maxAI);
  InvokeRepeating("SpawnAI", 1, spawnT);
  InvokeRepeating("SpawnBox", 5, boxT);
}

void ArenaSpawner::SpawnAI() {
  if (aiC >= maxAI || pointList.empty() || aiList.empty()) return;
  int index = Random::Range(0, static_cast<int>(pointList.size()));
  if (index == r) return;  // the same door twice running: this attempt is dropped, not redrawn
  r = index;
  Transform* point = pointList[static_cast<std::size_t>(index)].get();
  if (!point) return;
  if (Camera* cam = mainCamera.get()) {
    Vec3 screen = cam->WorldToScreenPoint(point->position());
    if (screen.x >= widthThresold.x && screen.x <= widthThresold.y && screen.y >= heightThresold.x &&
        screen.y <= heightThresold.y)
      return;  // the player would see the enemy appear
  }
  NavMeshHit hit;
  if (!NavMesh::SamplePosition(point->position(), hit, kMeshReach, NavMesh::WalkableMask)) return;
  Entity* templ = aiList[static_cast<std::size_t>(Random::Range(0, static_cast<int>(aiList.size())))].get();
  if (!templ) return;
  EntityPool::Spawn(*templ, hit.position, math::Identity());
  ++aiC;
  if (DoorAnimator* door = point->GetComponentInParent<DoorAnimator>()) door->doorAnim = true;
}

void ArenaSpawner::SpawnBox() {
  if (boxC >= maxBox || boxPointList.empty() || boxList.empty()) return;
  int index = Random::Range(0, static_cast<int>(boxPointList.size()));
  if (index == rBox) return;
  Entity* templ = boxList[static_cast<std::size_t>(Random::Range(0, static_cast<int>(boxList.size())))].get();
  Transform* point = boxPointList[static_cast<std::size_t>(index)].get();
  if (!templ || !point) return;
  Instantiate(*templ, point->position(), math::Identity());
  rBox = index;
  ++boxC;
}

}  // namespace gw
