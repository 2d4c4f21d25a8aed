// One whole fight on the real arena scene, headless: an enemy comes out of a door out of view,
// walks over the navigation mesh to the car and strikes it, takes machine-gun hits until it dies,
// scores, loses its body, returns to the pool once no camera sees it, and comes back whole.
#include <gtest/gtest.h>

#include "camera/CarCamera.h"
#include "combat/PlayerHealth.h"
#include "combat/Weapon.h"
#include "enemies/ArenaSpawner.h"
#include "enemies/MeleeAI.h"
#include "game/GameTypes.h"
#include "platform/app/App.h"
#include "platform/core/Engine.h"
#include "platform/core/Entity.h"
#include "platform/physics/CapsuleCollider.h"
#include "platform/physics/Rigidbody.h"
#include "platform/pool/EntityPool.h"
#include "platform/render/Camera.h"
#include "platform/render/Renderer.h"
#include "session/GameManager.h"
#include "support/World.h"

namespace gw::testing {
namespace {

// The first enemy the spawner has out (the level's parked brawlers hang under their despawners).
MeleeAI* SpawnedEnemy() {
  for (MeleeAI* m : FindObjectsOfType<MeleeAI>())
    if (!m->transform().parent()) return m;
  return nullptr;
}

bool InView(const Camera& cam, Vec3 p) {
  Vec3 v = cam.WorldToViewportPoint(p);
  return v.z > 0 && v.x >= 0 && v.x <= 1 && v.y >= 0 && v.y <= 1;
}

TEST(ArenaFight, FromTheDoorToThePoolAndBack) {
  RegisterPlatformTypes();
  RegisterGameTypes();
  World world;
  GameManager::startGame = true;
  world.LoadScene("arena");
  world.Step();
  ArenaSpawner* spawner = FindObjectOfType<ArenaSpawner>();
  ASSERT_NE(spawner, nullptr);
  spawner->aiList.resize(1);  // the brawler only
  spawner->maxAI = 1;
  PlayerHealth* car = PlayerHealth::instance();
  GameManager* game = GameManager::myGameManager.get();
  Camera* cam = Camera::main();
  ASSERT_TRUE(car && game && cam);
  const int scoreBefore = game->score;

  // Out of a door, out of view.
  MeleeAI* ai = nullptr;
  for (int f = 0; f < 60 * 30 && !ai; ++f) {
    world.Step();
    ai = SpawnedEnemy();
  }
  ASSERT_NE(ai, nullptr) << "nothing spawned in 30 s";
  Entity* body = &ai->entity();
  EXPECT_FALSE(InView(*cam, ai->transform().position()));
  EXPECT_EQ(static_cast<int>(ArenaSpawner::aiC), 1);
  const float startDistance = glm::distance(ai->transform().position(), car->transform().position());

  // Over the mesh to the car, and a strike: the car loses half of the enemy's damage.
  const float full = car->currentHealth;
  for (int f = 0; f < 60 * 90 && car->currentHealth == full; ++f) world.Step();
  ASSERT_LT(car->currentHealth, full) << "no strike in 90 s, enemy " << ai->distance << " m away";
  EXPECT_FLOAT_EQ(car->currentHealth, full - ai->aiDamage * 0.5f);
  EXPECT_LE(ai->distance, ai->preAttackRange);
  EXPECT_GT(startDistance, 20.0f);

  // The machine gun's hits, one per firing cycle, until it dies.
  Weapon* gun = FindObjectOfType<Weapon>();
  ASSERT_NE(gun, nullptr);
  const int cycle = static_cast<int>(gun->fireSpeed * 60 + 0.5f);
  int shots = 0;
  while (!ai->startDestroy && shots < 1000) {
    int before = ai->aiHealth;
    body->SendMessage("GetDamage", gun->damage);
    ++shots;
    if (!ai->startDestroy) {
      EXPECT_EQ(ai->aiHealth, before - gun->damage);
    }
    world.Step(cycle);
  }
  EXPECT_EQ(shots, (100 + gun->damage - 1) / gun->damage);
  EXPECT_EQ(game->score, scoreBefore + 1);
  EXPECT_EQ(static_cast<int>(ArenaSpawner::aiC), 0);
  EXPECT_EQ(body->layer(), 2) << "bullets pass through the body";
  EXPECT_GT(car->currentHealth, 0);
  spawner->maxAI = 0;  // the death made room: hold the next one back until the body is parked

  // Keep the body in view: the chase camera steps aside and looks at it.
  if (auto* chase = cam->GetComponent<CarCamera>()) chase->SetEnabled(false);
  cam->transform().SetPosition(ai->transform().position() + Vec3(0, 4, -8));
  cam->transform().LookAt(ai->transform().position());
  world.RunSeconds(2.6);
  EXPECT_EQ(body->GetComponent<Rigidbody>(), nullptr);
  EXPECT_FALSE(body->GetComponent<CapsuleCollider>()->enabled());
  world.RunSeconds(2);
  EXPECT_TRUE(body->activeSelf()) << "seen by the camera: not yet back in the pool";
  cam->transform().LookAt(cam->transform().position() + Vec3(0, 10, -1));  // at the sky
  world.RunSeconds(1.1);
  EXPECT_FALSE(body->activeSelf());
  EXPECT_TRUE(EntityPool::IsSpawned(body) == false);

  // The next spawn takes the same body back, whole.
  if (auto* chase = cam->GetComponent<CarCamera>()) chase->SetEnabled(true);
  spawner->maxAI = 1;
  MeleeAI* again = nullptr;
  for (int f = 0; f < 60 * 30 && !again; ++f) {
    world.Step();
    again = SpawnedEnemy();
  }
  ASSERT_EQ(again, ai) << "the pool hands the parked body out again";
  EXPECT_EQ(again->aiHealth, 100);
  EXPECT_FALSE(again->startDestroy);
  EXPECT_EQ(body->layer(), 15);
  EXPECT_NE(body->GetComponent<Rigidbody>(), nullptr);
  EXPECT_TRUE(body->GetComponent<CapsuleCollider>()->enabled());
}

}  // namespace
}  // namespace gw::testing
