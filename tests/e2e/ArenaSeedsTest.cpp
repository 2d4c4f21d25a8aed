// Ten seeds of five minutes each: the balance of the arena as the autopilot meets it. A session
// should last between one and four minutes (median of the first sessions), and every run kills.
#include <algorithm>
#include <future>
#include <vector>

#include "ArenaRun.h"

namespace gw::testing {
namespace {

TEST(ArenaSeeds, MedianSurvivalIsOneToFourMinutesAndEveryRunKills) {
  constexpr unsigned kSeeds = 10;
  std::vector<std::future<ArenaRun>> runs;
  for (unsigned seed = 1; seed <= kSeeds; ++seed)
    runs.push_back(std::async(std::launch::deferred, [seed] {
      std::string store = TempStore("seed" + std::to_string(seed));
      ArenaRun r = RunArena(300, seed, store);
      std::filesystem::remove(store);
      return r;
    }));
  std::vector<double> survival;
  for (unsigned i = 0; i < kSeeds; ++i) {
    ArenaRun r = runs[i].get();
    ASSERT_FALSE(r.line.empty()) << "seed " << i + 1;
    std::printf("seed=%u survival=%s kills=%s score=%s deaths=%s\n", i + 1, r.Text("survival").c_str(),
                r.Text("kills").c_str(), r.Text("score").c_str(), r.Text("deaths").c_str());
    EXPECT_GE(r.Number("kills"), 1) << "seed " << i + 1 << ": " << r.line;
    EXPECT_EQ(r.Text("errors"), "0") << "seed " << i + 1 << ": " << r.line;
    survival.push_back(r.Number("survival"));
  }
  std::sort(survival.begin(), survival.end());
  double median = (survival[kSeeds / 2 - 1] + survival[kSeeds / 2]) / 2;
  std::printf("median survival=%.1f s\n", median);
  EXPECT_GE(median, 60);
  EXPECT_LE(median, 240);
}

}  // namespace
}  // namespace gw::testing
