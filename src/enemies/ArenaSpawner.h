#pragma once
// Brings enemies and supply crates into the arena at spawn points outside the screen, up to its
// caps. The live counts are statics shared by every spawner, enemy and crate of the scene.
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Math.h"
#include "platform/core/Object.h"
#include "platform/core/Static.h"

namespace gw {

class Camera;

class ArenaSpawner : public Component {
  GW_COMPONENT(ArenaSpawner, Component)

  int maxAI = 15;                      // most enemies counted alive at once
  float spawnT = 3;                    // seconds between enemy spawn attempts
  float boxT = 15;                     // seconds between crate spawn attempts
  static Static<int> aiC;   // enemies alive: raised at each spawn, lowered by every enemy death
  static Static<int> boxC;  // crates in the level: raised at each spawn, lowered by each pickup
  std::vector<Ref<Entity>> aiList;         // enemy templates to choose from
  std::vector<Ref<Transform>> pointList;   // enemy spawn points, each under a DoorAnimator
  std::vector<Ref<Entity>> boxList;        // crate templates to choose from
  std::vector<Ref<Transform>> boxPointList;  // crate spawn points
  int maxBox = 2;                      // most crates counted at once
  int r = -1;                          // enemy spawn point drawn last
  int rBox = -1;                       // crate point used last
  Ref<Camera> mainCamera;              // taken before the first frame
  Vec2 widthThresold{0, 0};            // horizontal screen band (pixels) counted as visible
  Vec2 heightThresold{0, 0};           // vertical screen band (pixels)

  void SpawnAI();
  void SpawnBox();

  void Start() override;

  static void Reflect(TypeBuilder<ArenaSpawner>& t);
};

}  // namespace gw
