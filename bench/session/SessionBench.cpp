// A whole session headless: frame cost, heap allocations per frame once running, peak memory.
//   bench_session --benchmark_counters_tabular=true   (GW_BENCH_SCENE=name picks the scene)
#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <cstdlib>

#include "autopilot/Autopilot.h"
#include "game/GameTypes.h"
#include "platform/app/App.h"
#include "support/World.h"
#include "AllocationCounter.h"


namespace gw {
namespace {

const char* SceneName() { return std::getenv("GW_BENCH_SCENE") ? std::getenv("GW_BENCH_SCENE") : "session"; }

std::unique_ptr<testing::World> StartSession() {
  RegisterPlatformTypes();
  RegisterGameTypes();
  auto w = std::make_unique<testing::World>();
  w->LoadScene(SceneName());
  w->scene().CreateEntity("Autopilot")->AddComponent<Autopilot>();
  return w;
}

// One frame of play with the autopilot driving, after the session has started.
void BM_SessionFrame(benchmark::State& state) {
  auto w = StartSession();
  w->RunSeconds(5);
  long before = bench::AllocationCount();
  int64_t frames = 0;
  for (auto _ : state) {
    w->Step(1);
    ++frames;
  }
  state.counters["allocations_per_frame"] = static_cast<double>(bench::AllocationCount() - before) / static_cast<double>(frames);
}
BENCHMARK(BM_SessionFrame)->Unit(benchmark::kMicrosecond);

void BM_PeakMemoryHeadless60s(benchmark::State& state) {
  for (auto _ : state) {
    auto w = StartSession();
    w->RunSeconds(60);
  }
  rusage ru{};
  getrusage(RUSAGE_SELF, &ru);
  state.counters["peak_rss_MiB"] = static_cast<double>(ru.ru_maxrss) / 1024.0;
}
BENCHMARK(BM_PeakMemoryHeadless60s)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace gw

BENCHMARK_MAIN();
