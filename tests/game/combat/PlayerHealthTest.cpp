/*
 * Checks how damage, healing and stored values move the car's health, its label, the smoke stages
 * and the end of the session. A test typically calls StartWith, which sets the maximum and runs
 * MyStart, then ApplyDamage, and reads the result from the component, the label text and the
 * effect entities. Ordinary damage counts by half, so 1000 takes 500 points. Stored values and the
 * log's quiet flag live outside the component, so the order of calls matters.
 */
#include <gtest/gtest.h>

#include "combat/PlayerHealth.h"
#include "combat/Weapon.h"
#include "game/GameTypes.h"
#include "missions/MissionManager.h"
#include "platform/app/App.h"
#include "platform/audio/AudioSource.h"
#include "platform/core/Entity.h"
#include "platform/core/Log.h"
#include "platform/store/Prefs.h"
#include "platform/ui/Text.h"
#include "session/GameManager.h"
#include "session/GuiManager.h"
#include "session/PlayerData.h"
#include "support/World.h"

namespace gw::testing {
namespace {

// The car with its smoke stages and explosion, and just enough of the session around it: the
// health label, the game manager and the level settings.
class Health : public ::testing::Test {
 protected:
  void SetUp() override {
    RegisterPlatformTypes();
    RegisterGameTypes();
    Log::SetQuiet(true);  // the trimmed-down screens lack buttons and panels
    world.ExpectErrors({"GuiManager: btnStart is not set"});
    hitClip = std::make_shared<AudioClip>("player_hit", 1, 8000, std::vector<int16_t>(800, 1000));
    world.CreateEntity("Level")->AddComponent<MissionManager>()->aiHitAudioClip = hitClip;
    Entity* label = world.CreateEntity("labelH");
    labelH = label->AddComponent<Text>();
    Entity* gui = world.CreateEntity("Gui");
    // Switched on only after labelH is assigned, so that the manager starts with its label.
    gui->SetActive(false);
    gui->AddComponent<GuiManager>()->labelH = labelH;
    gui->SetActive(true);
    world.CreateEntity("Game")->AddComponent<GameManager>();
    car = world.CreateEntity("Car");
    source = car->AddComponent<AudioSource>();
    source->playOnAwake = false;
    health = car->AddComponent<PlayerHealth>();
    smoke = world.CreateEntity("Smoke", &car->transform());
    // The heavier stage is a child of the smoke; only the smoke is handed to the health component,
    // which reaches the fire through it.
    fire = world.CreateEntity("Fire", &smoke->transform());
    smoke->SetActive(false);
    fire->SetActive(false);
    boom = world.CreateEntity("Explosion", &car->transform());
    boom->SetActive(false);
    health->smokeParticle = smoke;
    health->booParticle = boom;
  }
  // The quiet flag belongs to the log as a whole and would otherwise carry over into later tests.
  void TearDown() override { Log::SetQuiet(false); }

  // The health field is the maximum; MyStart derives the current health from it or from a stored
  // value.
  void StartWith(float maxHealth) {
    health->health = maxHealth;
    health->MyStart();
  }
  int Shown() const { return std::stoi(labelH->text); }

  World world;
  std::shared_ptr<AudioClip> hitClip;
  Text* labelH;
  Entity* car;
  AudioSource* source;
  PlayerHealth* health;
  Entity *smoke, *fire, *boom;
};

TEST_F(Health, MyStartTakesTheStoredHealthOnlyWhenAboveZero) {
  struct Case {
    int stored;  // -100: nothing stored
    float expected;
  };
  for (Case c : {Case{-100, 100}, Case{0, 100}, Case{-1, 100}, Case{37, 37}}) {
    SCOPED_TRACE(c.stored);
    // -100 is only a marker in this table and is not saved; that case comes first, while the
    // others have not stored anything yet.
    if (c.stored != -100) PlayerData::SaveCHealth(PlayerData::PlayerCCar(), c.stored);
    StartWith(100);
    EXPECT_FLOAT_EQ(health->currentHealth, c.expected);
    EXPECT_EQ(Shown(), static_cast<int>(c.expected));
    EXPECT_FALSE(smoke->activeSelf());  // not touched until the next change
    EXPECT_EQ(health->damageSound, hitClip);
    EXPECT_EQ(health->aSource.get(), source);
  }
}

TEST_F(Health, DamageIsHalvedShownTruncatedAndDrivesTheSmokeStages) {
  struct Step {
    int damage;
    float health;
    int shown;
    bool smokeOn, fireOn;
  };
  StartWith(51);
  // The steps build on one another: 51 - 1.5 = 49.5, then - 25 = 24.5, + 30 = 54.5 and - 29.5 =
  // 25. Healing by negative damage goes past the maximum of 51, unlike AddHealth.
  const Step steps[] = {
      {3, 49.5f, 49, true, false},   // under 50: smoke, not yet the heavier stage
      {50, 24.5f, 24, true, true},   // under 25: the heavier stage too
      {-60, 54.5f, 54, false, true},  // negative damage heals; the smoke goes, its child keeps its state
      {59, 25.0f, 25, true, true},   // exactly 25 counts as heavy
  };
  for (const Step& s : steps) {
    SCOPED_TRACE(s.damage);
    health->ApplyDamage(s.damage);
    EXPECT_FLOAT_EQ(health->currentHealth, s.health);
    EXPECT_EQ(Shown(), s.shown);
    EXPECT_EQ(smoke->activeSelf(), s.smokeOn);
    EXPECT_EQ(fire->activeSelf(), s.fireOn);
  }
}

TEST_F(Health, EachHitPlaysTheDamageSoundAsAOneShot) {
  StartWith(100);
  health->ApplyDamage(10);
  EXPECT_FLOAT_EQ(health->currentHealth, 95);
  EXPECT_EQ(Shown(), 95);
  EXPECT_FALSE(smoke->activeSelf());
  EXPECT_TRUE(source->isPlaying());
  health->ApplyDamage(10);
  // No time passes between the two hits, so the first sound is still in the list.
  EXPECT_EQ(source->oneShots().size(), 2u);  // one-shots overlap
}

TEST_F(Health, HalfAPointLeftTakesNoFurtherDamage) {
  StartWith(100);
  health->currentHealth = 0.5f;
  health->SetHealth();
  EXPECT_EQ(Shown(), 0);
  // Halved, the first hit would leave exactly 0 and the second far less; neither counts, and no
  // game over starts.
  health->ApplyDamage(1);
  health->ApplyDamage(1000);
  EXPECT_FLOAT_EQ(health->currentHealth, 0.5f);
  EXPECT_FALSE(health->startGameOver);
}

TEST_F(Health, LethalHitShowsZeroExplodesAndEndsTheSessionHalfASecondLater) {
  world.ExpectErrors({"GuiManager: labelScores is not set",
                      "GuiManager: panelGame is not set",
                      "GameManager: myCamera is not set"});
  // A stored value that the game over must leave alone; it is read back at the end.
  Prefs::SetInt("s", 7);
  StartWith(400);
  LogCapture log;
  health->ApplyDamage(1000);  // the water zone
  // 400 - 500 = -100: the field keeps the negative value while the label stops at 0.
  EXPECT_FLOAT_EQ(health->currentHealth, -100);
  EXPECT_EQ(Shown(), 0);
  EXPECT_TRUE(boom->activeSelf());
  EXPECT_TRUE(health->startGameOver);
  EXPECT_TRUE(log.Contains("-100"));
  EXPECT_FALSE(source->isPlaying());  // no damage sound for the lethal hit
  health->ApplyDamage(1000);  // a second lethal hit in the same frame starts nothing more
  EXPECT_EQ(world.scene().routineCount(), 1u);

  // 0.45 s is short of the half-second delay, 0.55 s is past it.
  world.RunSeconds(0.45);
  EXPECT_FLOAT_EQ(Time::timeScale(), 1.0f);
  world.RunSeconds(0.1);
  EXPECT_FLOAT_EQ(Time::timeScale(), 0.00001f);  // GameOver ran
  EXPECT_FALSE(health->startGameOver);
  EXPECT_EQ(Prefs::GetInt("s", -1), 7);
}

TEST_F(Health, SurvivingTheWaterZoneWithMoreThan500) {
  StartWith(600);
  health->ApplyDamage(1000);
  EXPECT_FLOAT_EQ(health->currentHealth, 100);
  EXPECT_FALSE(health->startGameOver);
  EXPECT_FALSE(boom->activeSelf());
}

TEST_F(Health, UnlimitedHealthRisesWithoutCapAndNeverTouchesTheSmoke) {
  StartWith(80);
  health->unlimHealth = true;
  // Ordinary damage handling would switch the smoke off at 100 points; that it stays on shows that
  // this path leaves it alone.
  smoke->SetActive(true);
  // The 20 is added whole, neither halved nor stopped at the maximum of 80.
  health->ApplyDamage(20);
  EXPECT_FLOAT_EQ(health->currentHealth, 100);
  health->ApplyDamage(20);
  EXPECT_FLOAT_EQ(health->currentHealth, 120);
  EXPECT_TRUE(smoke->activeSelf());
}

TEST_F(Health, HealingIsCappedAtTheMaximum) {
  StartWith(100);
  health->currentHealth = 90;
  health->AddHealth(30);
  EXPECT_FLOAT_EQ(health->currentHealth, 100);
  // The maximum is raised so that the cap cannot hide the sum: -20 + 1000 = 980.
  health->health = 1500;
  health->currentHealth = -20;
  health->RestartHealth();
  EXPECT_FLOAT_EQ(health->currentHealth, 980);
  EXPECT_EQ(Shown(), 980);
}

TEST_F(Health, SmokeWithoutItsHeavierStageIsAnErrorNotACrash) {
  world.ExpectErrors({"smokeParticle has no heavier stage"});
  StartWith(100);
  world.scene().DestroyImmediate(fire);
  LogCapture log;
  // 100 - 60 = 40 calls for the smoke, which still comes on although the fire under it is gone.
  health->ApplyDamage(120);
  EXPECT_TRUE(smoke->activeSelf());
  EXPECT_EQ(log.ErrorCount(), 1);
  health->smokeParticle = nullptr;  // no smoke at all: only the display changes
  health->ApplyDamage(2);
  EXPECT_EQ(Shown(), 39);
}

TEST_F(Health, LoadCRestoresTheSavedSessionState) {
  world.ExpectErrors({"Weapon: shootPoint is not set"});  // a bare gun, for its rounds only
  Weapon* gun = world.CreateEntity("Gun")->AddComponent<Weapon>();
  StartWith(100);
  // With nothing stored the health becomes 0, where MyStart would fall back to the maximum; the
  // money becomes -1 and is written to the preferences.
  health->LoadC();  // nothing stored
  EXPECT_EQ(PlayerData::PlayerMoney(), -1);
  EXPECT_TRUE(Prefs::HasKey("playerMoney"));
  EXPECT_EQ(gun->bullets, 500);
  EXPECT_FLOAT_EQ(health->currentHealth, 0);
  EXPECT_FALSE(health->startGameOver);  // LoadC starts no game over

  PlayerData::SaveCurrentState(300, 42, 66);
  health->LoadC();
  EXPECT_EQ(PlayerData::PlayerMoney(), 300);
  EXPECT_EQ(gun->bullets, 42);
  EXPECT_FLOAT_EQ(health->currentHealth, 66);
  EXPECT_EQ(Shown(), 66);
}

TEST_F(Health, InstanceFindsTheCarAgainAfterTheCachedOneIsGone) {
  // This first call caches the car's component, which is then destroyed under the cache.
  EXPECT_EQ(PlayerHealth::instance(), health);
  world.scene().DestroyImmediate(car);
  EXPECT_EQ(PlayerHealth::instance(), nullptr);
  Entity* next = world.CreateEntity("Car2");
  auto* h2 = next->AddComponent<PlayerHealth>();
  EXPECT_EQ(PlayerHealth::instance(), h2);
}

TEST_F(Health, ApplyDamageArrivesAsANamedMessage) {
  StartWith(100);
  // Found by name and halved like a direct call: 100 - 15 = 85.
  car->SendMessage("ApplyDamage", 30);
  EXPECT_FLOAT_EQ(health->currentHealth, 85);
}

}  // namespace
}  // namespace gw::testing
