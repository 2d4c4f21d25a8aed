#pragma once
// Just enough of a level for combat tests: ground, the heads-up labels, the game manager, the
// level settings and the balance table, and dummies tagged "Enemy" that count what reaches them.
#include <gtest/gtest.h>

#include <string>

#include "game/GameTypes.h"
#include "missions/MissionManager.h"
#include "platform/app/App.h"
#include "platform/audio/AudioClip.h"
#include "platform/core/Entity.h"
#include "platform/core/Log.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/CapsuleCollider.h"
#include "platform/ui/Text.h"
#include "session/GameBalance.h"
#include "session/GameManager.h"
#include "session/GuiManager.h"
#include "support/World.h"

namespace gw {

// Stands in for an enemy: counts the hits and ramming notes it receives.
class EnemyDummy final : public Component {
  GW_COMPONENT(EnemyDummy, Component)
  int hits = 0;
  int damage = 0;
  int rammingStarts = 0;
  int rammingEnds = 0;
  void GetDamage(int d) {
    ++hits;
    damage += d;
  }
  void GetCollisinDamage(bool on) { ++(on ? rammingStarts : rammingEnds); }
  static void Reflect(TypeBuilder<EnemyDummy>& t) {
    t.Methods<&EnemyDummy::GetDamage, &EnemyDummy::GetCollisinDamage>();
  }
};

namespace testing {

class CombatRig : public ::testing::Test {
 protected:
  void SetUp() override {
    RegisterPlatformTypes();
    RegisterGameTypes();
    RegisterTypes<EnemyDummy>();
    Log::SetQuiet(true);  // the trimmed-down screens lack buttons and panels
    world.AllowErrors({"GuiManager: btnStart is not set", "GuiManager: labelScores is not set",
                       "GuiManager: panelGame is not set", "GameManager: myCamera is not set"});
    Entity* ground = world.CreateEntity("Ground");
    ground->transform().SetPosition(Vec3(0, -0.5f, 0));
    ground->AddComponent<BoxCollider>()->size = Vec3(400, 1, 400);
    Entity* level = world.CreateEntity("Level");
    mission = level->AddComponent<MissionManager>();
    balance = level->AddComponent<GameBalance>();
    Entity* gui = world.CreateEntity("Gui");
    gui->SetActive(false);
    GuiManager* manager = gui->AddComponent<GuiManager>();
    labelB = world.CreateEntity("labelB")->AddComponent<Text>();
    labelH = world.CreateEntity("labelH")->AddComponent<Text>();
    manager->labelB = labelB;
    manager->labelH = labelH;
    gui->SetActive(true);
    world.CreateEntity("Game")->AddComponent<GameManager>();
  }
  void TearDown() override { Log::SetQuiet(false); }

  // A standing dummy (capsule 2 m tall, radius 0.5) tagged "Enemy", its feet at `at`.
  EnemyDummy* Enemy(Vec3 at, const std::string& name = "Enemy") {
    Entity* e = world.CreateEntity(name);
    e->tag = "Enemy";
    e->transform().SetPosition(at + Vec3(0, 1, 0));
    e->AddComponent<CapsuleCollider>();
    return e->AddComponent<EnemyDummy>();
  }
  static std::shared_ptr<AudioClip> Clip(const std::string& name, float seconds = 0.5f) {
    return std::make_shared<AudioClip>(name, 1, 8000, std::vector<int16_t>(static_cast<std::size_t>(8000 * seconds), 1000));
  }
  int Shown(const Text* label) const { return std::stoi(label->text); }

  World world;
  MissionManager* mission = nullptr;
  GameBalance* balance = nullptr;
  Text* labelB = nullptr;
  Text* labelH = nullptr;
};

}  // namespace testing
}  // namespace gw
