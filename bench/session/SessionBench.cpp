// A whole session headless: frame cost, heap allocations per frame once running, peak memory.
//   bench_session --benchmark_counters_tabular=true   (GW_BENCH_SCENE=name picks the scene)
#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string_view>
#include <vector>

#include "autopilot/Autopilot.h"
#include "combat/PlayerHealth.h"
#include "enemies/ArenaSpawner.h"
#include "session/GameManager.h"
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

// Counts the heap allocations of `frames` frames one by one and reports them; the first second
// is shown apart: that is where the scene warms up (first shots, first effects out of their pools).
void CountAllocations(benchmark::State& state, testing::World& w, int frames) {
  std::vector<long> perFrame(static_cast<std::size_t>(frames));
  for (int f = 0; f < frames; ++f) {
    // GW_BENCH_TRACE=2 prints a backtrace of each allocation after the first second.
    const bool trace = f >= 60 && std::getenv("GW_BENCH_TRACE") && std::string_view(std::getenv("GW_BENCH_TRACE")) == "2";
    if (trace) std::fprintf(stderr, "==== frame %d\n", f);
    bench::TraceAllocations(trace);
    long before = bench::AllocationCount();
    w.Step(1);
    perFrame[static_cast<std::size_t>(f)] = bench::AllocationCount() - before;
  }
  bench::TraceAllocations(false);
  long firstSecond = 0, after = 0, worst = 0, allocating = 0;
  for (int f = 0; f < frames; ++f) {
    long n = perFrame[static_cast<std::size_t>(f)];
    if (f < 60) {
      firstSecond += n;
      continue;
    }
    after += n;
    // GW_BENCH_TRACE=1 names the frames that allocate, to hunt them down.
    if (n && std::getenv("GW_BENCH_TRACE")) std::fprintf(stderr, "frame %d: %ld\n", f, n);
    worst = std::max(worst, n);
    allocating += n > 0;
  }
  state.counters["first_second"] = static_cast<double>(firstSecond);
  state.counters["after_first_second"] = static_cast<double>(after);
  state.counters["per_frame_after"] = static_cast<double>(after) / static_cast<double>(frames - 60);
  state.counters["worst_frame"] = static_cast<double>(worst);
  state.counters["frames_allocating"] = static_cast<double>(allocating);
}

// Heap allocations of a played session, frame by frame: from the first frame after the start tap,
// through the autopilot's pause and continue, to 5 s after it.
void BM_SessionAllocations(benchmark::State& state) {
  for (auto _ : state) {
    auto w = StartSession();
    Autopilot* pilot = w->scene().FindObjectOfType<Autopilot>();
    while (!pilot->started) w->Step(1);
    CountAllocations(state, *w, static_cast<int>((pilot->pauseAfter + pilot->pauseLength + 5.0f) * 60.0f));
    state.counters["paused_once"] = pilot->pausedOnce ? 1 : 0;
  }
}
BENCHMARK(BM_SessionAllocations)->Iterations(1)->Unit(benchmark::kMillisecond);

// The arena fought over by the autopilot: from the start tap, through the pause, for 90 s of play
// in all, with enemies coming out of their doors and dying, crates falling and the gun firing.
// The car cannot die, so the window is one session (a game over would load the level again).
void BM_ArenaAllocations(benchmark::State& state) {
  RegisterPlatformTypes();
  RegisterGameTypes();
  for (auto _ : state) {
    testing::World w;
    w.LoadScene("arena");
    auto* pilot = w.scene().CreateEntity("Autopilot")->AddComponent<Autopilot>();
    while (!pilot->started) w.Step(1);
    w.Step(1);
    if (PlayerHealth* car = PlayerHealth::instance()) car->unlimHealth = true;
    CountAllocations(state, w, 90 * 60);
    state.counters["paused_once"] = pilot->pausedOnce ? 1 : 0;
    state.counters["kills"] = pilot->kills;
    state.counters["shots"] = pilot->shots;
    state.counters["crates"] = pilot->crates;
    state.counters["enemies_alive"] = static_cast<int>(ArenaSpawner::aiC);
  }
}
BENCHMARK(BM_ArenaAllocations)->Iterations(1)->Unit(benchmark::kMillisecond);

// Scene load to the end of the first frame, headless (GW_BENCH_SCENE, default the session scene).
void BM_SceneLoadToFirstFrame(benchmark::State& state) {
  RegisterPlatformTypes();
  RegisterGameTypes();
  double first = -1;
  for (auto _ : state) {
    testing::World w;
    auto t0 = std::chrono::steady_clock::now();
    w.LoadScene(SceneName());
    w.Step(1);
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    state.SetIterationTime(seconds);
    if (first < 0) first = seconds;
  }
  // The first load of the process pays for what no cache holds yet (the files' pages aside).
  state.counters["first_load_ms"] = first * 1000.0;
}
BENCHMARK(BM_SceneLoadToFirstFrame)->UseManualTime()->Iterations(10)->Unit(benchmark::kMillisecond);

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

// Peak memory of a 10-minute headless run; run it alone (--benchmark_filter) so that the other
// benchmarks' peaks do not count.
void BM_PeakMemoryHeadless10min(benchmark::State& state) {
  for (auto _ : state) {
    auto w = StartSession();
    w->RunSeconds(600);
  }
  rusage ru{};
  getrusage(RUSAGE_SELF, &ru);
  state.counters["peak_rss_MiB"] = static_cast<double>(ru.ru_maxrss) / 1024.0;
}
BENCHMARK(BM_PeakMemoryHeadless10min)->Iterations(1)->Unit(benchmark::kMillisecond);


// The arena with its enemy cap raised to N (15 is the level's own): the car plays on with the
// autopilot and cannot die, the spawner fills the level fast, and after 30 s of warm-up ten
// simulated seconds are timed. Cost per simulated second should grow no worse than linearly.
void BM_ArenaEnemies(benchmark::State& state) {
  const int cap = static_cast<int>(state.range(0));
  RegisterPlatformTypes();
  RegisterGameTypes();
  double msPerSimSecond = 0;
  int alive = 0;
  for (auto _ : state) {
    testing::World w;
    GameManager::startGame = true;
    w.LoadScene("arena");
    if (auto* spawner = w.scene().FindObjectOfType<ArenaSpawner>(true)) {
      spawner->maxAI = cap;
      spawner->spawnT = 0.1f;
    }
    w.scene().CreateEntity("Autopilot")->AddComponent<Autopilot>();
    w.RunSeconds(1);
    if (PlayerHealth* car = PlayerHealth::instance()) car->unlimHealth = true;
    w.RunSeconds(29);
    alive = ArenaSpawner::aiC;
    auto t0 = std::chrono::steady_clock::now();
    w.RunSeconds(10);
    double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    state.SetIterationTime(seconds);
    msPerSimSecond = seconds * 100.0;
  }
  state.counters["enemies_alive"] = alive;
  state.counters["ms_per_sim_second"] = msPerSimSecond;
  state.counters["realtime_factor"] = 1000.0 / msPerSimSecond;
}
BENCHMARK(BM_ArenaEnemies)->Arg(15)->Arg(60)->Arg(240)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace gw

BENCHMARK_MAIN();
