// How long the arena's enemies take from their door to the car: the level promises a fight
// within about ten seconds of an enemy coming out, whether the player parks at the start or
// drives about (the autopilot). Each life of an enemy is timed from the frame it stands at a
// door to the first frame it may strike or fire (canAttack).
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "autopilot/Autopilot.h"
#include "combat/PlayerHealth.h"
#include "enemies/ArenaSpawner.h"
#include "enemies/GunnerAI.h"
#include "enemies/MeleeAI.h"
#include "game/GameTypes.h"
#include "platform/app/App.h"
#include "platform/core/Engine.h"
#include "platform/core/Entity.h"
#include "platform/core/Time.h"
#include "platform/nav/NavMeshAgent.h"
#include "session/GameManager.h"
#include "support/World.h"

namespace gw::testing {
namespace {

struct Life {
  const Component* ai = nullptr;
  bool gunner = false;
  std::string door;
  double spawned = 0;
  double reached = -1;  // -1: died or run ended first
  bool over = false;
  double stood = 0;     // seconds standing with a path and more than 5 m of it left
  Vec3 stoodAt{0};
  float stoodLeft = 0;
};

// Follows every enemy out of a door, frame by frame.
class ReachLog {
 public:
  explicit ReachLog(ArenaSpawner& spawner) {
    for (auto& p : spawner.pointList)
      if (p) doors_.push_back({p->parent() ? p->parent()->entity().name : p->entity().name, p->position()});
  }

  void Frame() {
    for (MeleeAI* m : FindObjectsOfType<MeleeAI>()) Follow(m, false, m->startDestroy, m->canAttack);
    for (GunnerAI* g : FindObjectsOfType<GunnerAI>()) Follow(g, true, g->startDestroy, g->canAttack);
  }

  // A life still walking after `seconds`: where it is and what its agent says.
  void ReportSlow(double seconds) const {
    for (const Life& l : lives_) {
      if (l.over || l.reached >= 0 || Time::time() - l.spawned < seconds) continue;
      auto* agent = l.ai->entity().GetComponent<NavMeshAgent>();
      Vec3 p = l.ai->transform().position();
      std::printf("  slow %s from %s: %.1f s, at (%.1f, %.1f), path %d, left %.1f m, speed %.2f m/s\n",
                  l.gunner ? "gunner" : "melee", l.door.c_str(), Time::time() - l.spawned, p.x, p.z,
                  agent && agent->hasPath(), agent ? agent->remainingDistance() : -1.0f,
                  agent ? glm::length(agent->velocity()) : -1.0f);
    }
  }

  std::vector<double> Times() const {
    std::vector<double> t;
    for (const Life& l : lives_)
      if (l.reached >= 0) t.push_back(l.reached - l.spawned);
    std::sort(t.begin(), t.end());
    return t;
  }
  const std::vector<Life>& lives() const { return lives_; }

 private:
  Life* Open(const Component* ai) {
    for (Life& l : lives_)
      if (l.ai == ai && !l.over) return &l;
    return nullptr;
  }
  void Follow(const Component* ai, bool gunner, bool dying, bool canAttack) {
    Life* life = Open(ai);
    if (life && dying) life->over = true;
    if (dying) return;
    if (!life) {
      // A new life counts only when it starts at a door (not the parked brawlers or the zones).
      Vec3 p = ai->transform().position();
      for (auto& [name, at] : doors_)
        if (glm::distance(Vec3(p.x, 0, p.z), Vec3(at.x, 0, at.z)) < 4) {
          lives_.push_back({ai, gunner, name, Time::time()});
          life = &lives_.back();
        }
      if (!life) return;
    }
    if (canAttack && life->reached < 0) life->reached = Time::time();
    auto* agent = ai->entity().GetComponent<NavMeshAgent>();
    if (life->reached < 0 && agent && agent->hasPath() && agent->remainingDistance() > 5 &&
        glm::length(agent->velocity()) < 0.3f) {
      life->stood += Time::deltaTime();
      life->stoodAt = ai->transform().position();
      life->stoodLeft = agent->remainingDistance();
    }
  }
  std::vector<std::pair<std::string, Vec3>> doors_;
  std::vector<Life> lives_;
};

double Median(const std::vector<double>& t) {
  if (t.empty()) return -1;
  size_t n = t.size();
  return n % 2 ? t[n / 2] : (t[n / 2 - 1] + t[n / 2]) / 2;
}

// One session of 90 s with `seed`: the times of its enemies that reached the car, in order.
std::vector<double> PlayAndTime(bool autopilot, uint64_t seed) {
  RegisterPlatformTypes();
  RegisterGameTypes();
  WorldOptions options;
  options.seed = seed;
  World world(options);
  GameManager::startGame = !autopilot;  // the autopilot taps start itself
  world.LoadScene("arena");
  if (autopilot) world.CreateEntity("Autopilot")->AddComponent<Autopilot>();
  world.Step();
  ArenaSpawner* spawner = FindObjectOfType<ArenaSpawner>(true);
  EXPECT_NE(spawner, nullptr);
  if (!spawner) return {};
  ReachLog log(*spawner);
  // The car is kept whole: it is the walk that is timed here, and a game over would end it.
  for (int f = 0; f < 60 * 90; ++f) {
    world.Step();
    if (PlayerHealth* car = PlayerHealth::instance(); car && car->currentHealth > 0) car->currentHealth = 1e6f;
    log.Frame();
  }
  std::vector<double> t = log.Times();
  std::printf("%s seed %llu: %zu out of doors, %zu reached the car; median %.1f s, slowest %.1f s\n",
              autopilot ? "driving" : "parked", static_cast<unsigned long long>(seed), log.lives().size(), t.size(),
              Median(t), t.empty() ? -1 : t.back());
  for (const Life& l : log.lives())
    std::printf("  %-6s %-12s out %5.1f s  reached %s\n", l.gunner ? "gunner" : "melee", l.door.c_str(), l.spawned,
                l.reached < 0 ? (l.over ? "died first" : "no") : std::to_string(l.reached - l.spawned).c_str());
  log.ReportSlow(20);
  for (const Life& l : log.lives())
    if (l.stood > 2)
      std::printf("  stood %.1f s: %s from %s, at (%.1f, %.1f), %.1f m left\n", l.stood, l.gunner ? "gunner" : "melee",
                  l.door.c_str(), l.stoodAt.x, l.stoodAt.z, l.stoodLeft);
  for (const Life& l : log.lives())
    EXPECT_LE(l.stood, 2.0) << "an enemy stood still with a path ahead of it";
  return t;
}

// The car parked at the start: every enemy walks the whole way, so none may take much longer
// than the level promises, and half are there within ten seconds.
TEST(ArenaReach, ParkedCarIsReachedWithinAboutTenSeconds) {
  std::vector<double> all;
  for (uint64_t seed : {1, 2}) {
    std::vector<double> t = PlayAndTime(false, seed);
    EXPECT_GE(t.size(), 10u) << "seed " << seed;
    for (double s : t) EXPECT_LE(s, 20.0) << "seed " << seed;
    all.insert(all.end(), t.begin(), t.end());
  }
  std::sort(all.begin(), all.end());
  EXPECT_LE(Median(all), 10.0);
}

// The autopilot driving about and fighting: those that reach the car (many die first, or chase
// a car that outruns them) get there within ten seconds on the median.
TEST(ArenaReach, DrivingCarIsReachedWithinAboutTenSeconds) {
  std::vector<double> all;
  for (uint64_t seed : {1, 2, 3}) {
    std::vector<double> t = PlayAndTime(true, seed);
    all.insert(all.end(), t.begin(), t.end());
  }
  std::sort(all.begin(), all.end());
  ASSERT_GE(all.size(), 8u);
  EXPECT_LE(Median(all), 10.0);
}

}  // namespace
}  // namespace gw::testing
