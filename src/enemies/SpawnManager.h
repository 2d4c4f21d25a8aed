#pragma once
// A spawning service for level content: clones a template at the first candidate point outside
// the camera's view, or failing that at a random point near itself with a clear line to the
// player. Sits on an entity that also carries a camera.
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Math.h"
#include "platform/core/Object.h"
#include "platform/core/Static.h"
#include "platform/physics/Physics.h"

namespace gw {

class Camera;

class SpawnManager : public Component {
  GW_COMPONENT(SpawnManager, Component)

  Ref<Transform> myTransform;        // own transform
  Ref<Transform> playerTransform;    // the player car's transform
  Ref<Camera> mainC;                 // the camera on this entity
  RaycastHit hitInf;                 // the last line cast (run time only)
  static Static<Ref<SpawnManager>> instance;  // the live instance, registered at creation
  std::vector<Ref<Transform>> spawnObjectList;  // the scene's, plus every "SpawnObject" entity
  std::vector<Vec3> spawnPointList;  // candidate spawn positions

  Entity* SpawnAI(Entity* spawnObject);
  Entity* SpawnAIV3List(Entity* spawnObject, const std::vector<Vec3>& v3List);
  Entity* SpawnAINoSpawnObject(Entity* spawnObject);
  Vec3 RandomV3(float f);
  Transform* GetSpawnOnject();
  void AddSpawnPoint(Entity* ais);
  static void DespawnAI(Entity* goEntity);

  void Awake() override;
  void Start() override;

  static void Reflect(TypeBuilder<SpawnManager>& t);

 private:
  bool InView(Vec3 p) const;
};

}  // namespace gw
