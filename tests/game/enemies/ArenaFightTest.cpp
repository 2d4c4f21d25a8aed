#include <gtest/gtest.h>

#include <cstdio>

#include "combat/PlayerHealth.h"
#include "enemies/ArenaSpawner.h"
#include "enemies/MeleeAI.h"
#include "enemies/GunnerAI.h"
#include "game/GameTypes.h"
#include "platform/app/App.h"
#include "platform/core/Entity.h"
#include "platform/core/Log.h"
#include "session/GameManager.h"
#include "support/World.h"

namespace gw::testing {
namespace {

TEST(ArenaFight, Explore) {
  RegisterPlatformTypes();
  RegisterGameTypes();
  World world;
  GameManager::startGame = true;
  world.LoadScene("arena");
  for (int s = 0; s < 40; ++s) {
    world.RunSeconds(1);
    auto melee = world.scene().FindObjectsOfType<MeleeAI>();
    auto gun = world.scene().FindObjectsOfType<GunnerAI>();
    std::printf("t=%d aiC=%d melee=%zu gun=%zu car=%.1f\n", s, static_cast<int>(ArenaSpawner::aiC), melee.size(), gun.size(),
                PlayerHealth::instance() ? PlayerHealth::instance()->currentHealth : -1.f);
    for (auto* m : melee)
      std::printf("   %s pos=(%.1f %.1f %.1f) d=%.1f dO=%.2f setAI=%d att=%d\n", m->entity().name.c_str(), m->transform().position().x,
                  m->transform().position().y, m->transform().position().z, m->distance, m->distanceToObstacle, m->setAI, m->attacking);
    for (auto* m : gun)
      std::printf("   G %s pos=(%.1f %.1f %.1f) d=%.1f can=%d\n", m->entity().name.c_str(), m->transform().position().x,
                  m->transform().position().y, m->transform().position().z, m->distance, m->canAttack);
  }
}

}  // namespace
}  // namespace gw::testing
