// Two processes, one store file: what the first session stores (the screen language, the best
// score) is what the second one starts from.
#include <gtest/gtest.h>

#include <filesystem>

#include "e2e/SessionFixture.h"
#include "platform/core/Engine.h"
#include "platform/store/SqliteStore.h"

namespace gw::testing {
namespace {

class SessionStoreTest : public SessionTest {
 protected:
  void TearDown() override {
    world.reset();
    std::filesystem::remove(path);
    std::filesystem::remove(path + "-wal");
    std::filesystem::remove(path + "-shm");
  }
  // A new process on an English device whose stored settings are the file.
  void LaunchOnFile() {
    Launch(SystemLanguage::English, [this] { Engine::Get().SetStore(SqliteStore::Open(path)); });
  }
  void DieWithScore(int score) {
    Click("btnStart");
    game().AddScores(score);
    Find("PlayerCar")->SendMessage("ApplyDamage", 1000);
    world->RunSeconds(0.6);
    ASSERT_TRUE(Shown("PanelGameOver"));
  }
  std::string path = ::testing::TempDir() + "/gw_session_store_test.db";
};

TEST_F(SessionStoreTest, LanguageAndBestScoreCarryAcrossARestart) {
  LaunchOnFile();
  EXPECT_EQ(TextOf("btnStart"), "Start") << "an English device, nothing stored";
  Click("btnCn");
  DieWithScore(42);
  EXPECT_EQ(TextOf("labelBestScores"), "最佳成绩: 42");

  world.reset();  // the process ends
  GuiManager::cgl = 0;  // and its statics with it (the next engine resets them too)
  LaunchOnFile();
  EXPECT_TRUE(Shown("btnEng")) << "the stored language wins over the English device";
  EXPECT_FALSE(Shown("btnCn"));
  DieWithScore(10);
  EXPECT_EQ(TextOf("labelBestScores"), "最佳成绩: 42");
  EXPECT_EQ(TextOf("labelTotalScores"), "分数: 10");

  world.reset();
  auto store = SqliteStore::Open(path);
  EXPECT_EQ(store->GetInt("s", -1), 42);
  EXPECT_EQ(store->GetInt("cgl", -1), 1);
}

}  // namespace
}  // namespace gw::testing
