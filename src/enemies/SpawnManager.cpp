/*
 * Places enemies out of the camera's sight. SpawnAI walks the points that AddSpawnPoint stored and
 * takes the first hidden one; when there is none, SpawnAINoSpawnObject searches at random around
 * the manager and at last falls back to the manager's own position. Start looks up the camera and
 * the car: without a camera every point counts as hidden, and without a car the random search ends
 * at once.
 */
#include "enemies/SpawnManager.h"

#include <string>

#include "combat/PlayerHealth.h"
#include "missions/MissionManager.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/core/Random.h"
#include "platform/render/Camera.h"

namespace gw {

GW_REGISTER(SpawnManager)

Static<Ref<SpawnManager>> SpawnManager::instance{nullptr};

namespace {
constexpr int kAttempts = 50;
constexpr float kNear = 10;           // half-width of the square searched around the manager, m
constexpr float kMinSpread = 3;       // candidates at least this far away, in |x| + |z|, m
constexpr float kSmallestSpread = 1.5f;  // below this no draw can ever reach kMinSpread
constexpr Vec3 kChest{0, 1, 0};
}  // namespace

void SpawnManager::Reflect(TypeBuilder<SpawnManager>& t) {
  t.Fields<&SpawnManager::myTransform, &SpawnManager::playerTransform, &SpawnManager::mainC,
      &SpawnManager::spawnObjectList, &SpawnManager::spawnPointList>()
      .Methods<&SpawnManager::SpawnAI, &SpawnManager::SpawnAINoSpawnObject, &SpawnManager::RandomV3,
          &SpawnManager::GetSpawnOnject, &SpawnManager::AddSpawnPoint>();
}

void SpawnManager::Awake() { instance = this; }

void SpawnManager::Start() {
  myTransform = &transform();
  if (PlayerHealth* car = PlayerHealth::instance()) playerTransform = &car->transform();
  mainC = GetComponent<Camera>();
  for (Entity* e : FindEntitiesWithTag("SpawnObject")) spawnObjectList.emplace_back(&e->transform());
}

// A 10 % margin beyond the right and top edges only (1.1, not 1.0), as the level was tuned.
bool SpawnManager::InView(Vec3 p) const {
  const Camera* cam = mainC.get();
  if (!cam) return false;
  Vec3 v = cam->WorldToViewportPoint(p);
  // The z test drops points behind the camera, whose x and y can still fall in range; x = 1.05
  // counts as seen, x = -0.05 does not.
  return v.x > 0 && v.x < 1.1f && v.y > 0 && v.y < 1.1f && v.z > 0;
}

Entity* SpawnManager::SpawnAI(Entity* spawnObject) { return SpawnAIV3List(spawnObject, spawnPointList); }

Entity* SpawnManager::SpawnAIV3List(Entity* spawnObject, const std::vector<Vec3>& v3List) {
  if (!spawnObject) return nullptr;
  // The first hidden point in list order wins, so repeated spawns share it until it comes into
  // view.
  for (const Vec3& p : v3List)
    if (!InView(p)) return Instantiate(*spawnObject, p, math::Identity());
  return SpawnAINoSpawnObject(spawnObject);
}

Entity* SpawnManager::SpawnAINoSpawnObject(Entity* spawnObject) {
  if (!spawnObject) return nullptr;
  Log::Info("NoSpawnObject");
  for (int n = 1; n <= kAttempts; ++n) {
    Vec3 c = transform().position() + RandomV3(kNear);
    Transform* car = playerTransform.get();
    if (!car) break;
    // A cast that hits nothing is rejected too: the first thing hit on the way to 1 m above the
    // car's origin must be tagged as player or enemy, so no other obstacle comes first.
    if (!Physics::Linecast(c, car->position() + kChest, hitInf)) continue;
    Entity* seen = hitInf.entity();
    if ((seen->CompareTag("Player") || seen->CompareTag("Enemy")) && !InView(c)) {
      // Built by append: GCC 12 at -O3 takes "s" + std::to_string(n) for an overlapping copy.
      std::string line = "s";
      line += std::to_string(n);
      Log::Info(line);
      return Instantiate(*spawnObject, c, transform().rotation());
    }
  }
  Entity* clone = Instantiate(*spawnObject, transform().position(), transform().rotation());
  Log::Info("!!!", clone);
  return clone;
}

Vec3 SpawnManager::RandomV3(float f) {
  // |x| + |z| can only reach 3 when f is at least 1.5; below that the draw would never end.
  if (f < kSmallestSpread) {
    Log::Error("RandomV3: the spread " + std::to_string(f) + " is below 1.5, no point can be 3 m away", this);
    return Vec3(0);
  }
  float x = 0;
  float z = 0;
  // A draw of (1, 1.5) sums to 2.5 and is repeated; (1.5, -1.5) sums to 3 and stays, though it is
  // only about 2.1 m away in a straight line.
  do {
    x = Random::Range(-f, f);
    z = Random::Range(-f, f);
  } while (std::fabs(x) + std::fabs(z) < kMinSpread);
  return {x, -2.0f, z};
}

Transform* SpawnManager::GetSpawnOnject() {
  if (spawnObjectList.empty()) return nullptr;
  Transform* best = spawnObjectList.front().get();
  Transform* car = playerTransform.get();
  if (!car) return best;
  // Objects 1000 m or more from the car never win; if none is nearer, the first entry is returned
  // as it stands, which can be null.
  float bestDistance = 1000;
  for (const auto& entry : spawnObjectList) {
    Transform* t = entry.get();
    if (!t) continue;
    float d = glm::distance(t->position(), car->position());
    if (d < bestDistance) {
      bestDistance = d;
      best = t;
    }
  }
  return best;
}

void SpawnManager::AddSpawnPoint(Entity* ais) {
  // Cleared before the null check, so a null argument empties the list and SpawnAI turns to the
  // random search.
  spawnPointList.clear();
  if (!ais) return;
  for (Transform* child : ais->transform().children()) spawnPointList.push_back(child->position());
}

void SpawnManager::DespawnAI(Entity* goEntity) {
  MissionManager* mission = MissionManager::instance.get();
  // The mission is tested before its despawnerEntity is read; with either missing, the enemy is
  // left as it is.
  if (!goEntity || !mission || !mission->despawnerEntity) return;
  goEntity->scene().Instantiate(*mission->despawnerEntity, &goEntity->transform());
}

}  // namespace gw
