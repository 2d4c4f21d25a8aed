// The arena played as a whole game by the autopilot through the on-screen buttons, each run a
// separate process of the game: fights happen, sessions end and start again, one seed gives
// one game, and the best score outlives the process.
#include <future>

#include "ArenaRun.h"
#include "platform/store/SqliteStore.h"

namespace gw::testing {
namespace {

// Three minutes, seed 1: kills, a game over, play again, and the same line the second time.
TEST(ArenaSession, ThreeMinutesFightDieAndPlayAgainTheSameWayTwice) {
  std::string storeA = TempStore("a"), storeB = TempStore("b");
  auto second = std::async(std::launch::async, [&] { return RunArena(180, 1, storeB); });
  ArenaRun a = RunArena(180, 1, storeA);
  ArenaRun b = second.get();
  ASSERT_EQ(a.exitCode, 0) << a.line;
  ASSERT_FALSE(a.line.empty());
  EXPECT_GE(a.Number("kills"), 1) << a.line;
  EXPECT_GE(a.Number("hits"), a.Number("kills")) << "every kill takes at least one hit: " << a.line;
  EXPECT_GE(a.Number("shots"), 1) << a.line;
  EXPECT_GE(a.Number("score"), 1) << a.line;
  EXPECT_GE(a.Number("deaths"), 1) << a.line;
  EXPECT_GE(a.Number("sessions"), 2) << "play again was tapped after the game over: " << a.line;
  EXPECT_GT(a.Number("damage_taken"), 0) << a.line;
  EXPECT_GT(a.Number("survival"), 0) << a.line;
  EXPECT_LT(a.Number("survival"), 180) << a.line;
  EXPECT_EQ(a.Text("errors"), "0") << a.line;
  EXPECT_EQ(a.line, b.line) << "same seed, same game";

  // The store the first process left: the best score is the best any session of the run had at
  // its game over, read here by another process than the one that wrote it.
  auto store = SqliteStore::Open(storeA);
  EXPECT_EQ(store->GetInt("s", -1), static_cast<int>(a.Number("best_over")));
  EXPECT_GE(a.Number("best_over"), 1) << a.line;
  EXPECT_GE(a.Number("score"), a.Number("best_over")) << a.line;
  std::filesystem::remove(storeA);
  std::filesystem::remove(storeB);
}

// One minute of seed 1, pinned: any change to the simulation, the spawner's draws or the
// autopilot shows here first. Other seeds play other games.
TEST(ArenaSession, OneMinuteHashIsPinnedAndSeedsDiffer) {
  std::string s1 = TempStore("p1"), s2 = TempStore("p2"), s3 = TempStore("p3");
  auto two = std::async(std::launch::async, [&] { return RunArena(60, 2, s2); });
  auto three = std::async(std::launch::async, [&] { return RunArena(60, 3, s3); });
  ArenaRun one = RunArena(60, 1, s1);
  ArenaRun other = two.get(), third = three.get();
  EXPECT_EQ(one.Text("hash"), "58cbbf233f156d02") << one.line;
  EXPECT_NE(one.Text("hash"), other.Text("hash"));
  EXPECT_NE(one.Text("hash"), third.Text("hash"));
  EXPECT_NE(other.Text("hash"), third.Text("hash"));
  for (auto* s : {&s1, &s2, &s3}) std::filesystem::remove(*s);
}

// Ten minutes: still one game per seed at the end.
TEST(ArenaSession, TenMinutesOfOneSeedEndInTheSameState) {
  std::string sa = TempStore("ta"), sb = TempStore("tb");
  auto second = std::async(std::launch::async, [&] { return RunArena(600, 4, sb); });
  ArenaRun a = RunArena(600, 4, sa);
  ArenaRun b = second.get();
  ASSERT_FALSE(a.Text("hash").empty()) << a.line;
  EXPECT_EQ(a.line, b.line);
  EXPECT_EQ(a.Text("errors"), "0") << a.line;
  std::filesystem::remove(sa);
  std::filesystem::remove(sb);
}

}  // namespace
}  // namespace gw::testing
