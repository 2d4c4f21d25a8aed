// Frame time of the arena at 1280 × 720 through OpenGL on SDL's offscreen driver (Mesa's
// software renderer in CI). Run pinned to two cores, as CI has them:
//   LP_NUM_THREADS=2 taskset -c 0,1 build/release/bench/render/bench_render
// Each benchmark drives 600 frames of a chase camera circling the arena and reports the median
// and 99th percentile frame time (ms), draw calls and triangles per frame. The split shows where
// the time goes: the game's own frame on the null backend, drawing the world, drawing the UI.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <ctime>
#include <vector>

#include "camera/CarCamera.h"
#include "game/GameTypes.h"
#include "platform/app/App.h"
#include "platform/core/Entity.h"
#include "platform/core/Time.h"
#include "platform/render/Camera.h"
#include "platform/render/RenderSystem.h"
#include "session/GuiManager.h"
#include "platform/ui/Canvas.h"

namespace gw {
namespace {

double ProcessCpuMs() {
  timespec ts{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
  return static_cast<double>(ts.tv_sec) * 1e3 + static_cast<double>(ts.tv_nsec) * 1e-6;
}

struct Setup {
  bool window = true;
  bool world = true;
  bool ui = true;
};

void RunArena(benchmark::State& state, Setup setup) {
  RegisterPlatformTypes();
  RegisterGameTypes();
  EngineOptions eo;
  eo.headless = true;  // virtual clock: every run simulates the same frames
  Engine engine(eo);
  engine.LoadSceneNow("arena");
  engine.Frame(1.0 / 60.0);
  // Into play, so the game screen with its controls and labels is what the UI draws.
  if (GuiManager* gui = GuiManager::myGuiManager.get()) gui->SetSC();
  // The game holds 60 frames a second; the benchmark wants to see how long a frame really takes.
  Time::SetTargetFrameRate(-1);
  if (!setup.ui)
    for (Canvas* c : engine.scene().FindObjectsOfType<Canvas>()) c->entity().SetActive(false);
  auto& render = engine.GetSystem<RenderSystem>();
  if (setup.window) {
    WindowOptions wo;
    wo.offscreen = true;
    wo.vsync = false;
    if (!render.OpenWindow(wo)) {
      state.SkipWithError("no GL context");
      return;
    }
  }
  Camera* cam = Camera::main();
  if (!setup.world) cam->cullingMask = 0;  // draw no world geometry (the UI still draws)
  // The chase camera follows a parked car; swing the camera round the arena instead so every
  // side of it is drawn: an orbit of 60 m radius at 6 m height, one turn per 600 frames.
  if (auto* follow = cam->GetComponent<CarCamera>()) follow->SetEnabled(false);
  std::vector<double> ms, cpu;
  cpu.reserve(600);
  ms.reserve(600);
  int64_t drawCalls = 0, triangles = 0, frames = 0;
  double sub[3] = {0, 0, 0};
  for (auto _ : state) {
    for (int i = 0; i < 600; ++i) {
      float a = static_cast<float>(i) / 600.0f * 6.2831853f;
      cam->transform().SetPosition({std::sin(a) * 60.0f, 6.0f, std::cos(a) * 60.0f});
      cam->transform().LookAt({std::sin(a + 0.6f) * 40.0f, 1.0f, std::cos(a + 0.6f) * 40.0f});
      double c0 = ProcessCpuMs();
      auto t0 = std::chrono::steady_clock::now();
      engine.Frame(1.0 / 60.0);
      auto ta = std::chrono::steady_clock::now();
      render.Finish();
      auto tb = std::chrono::steady_clock::now();
      render.Present();
      auto t1 = std::chrono::steady_clock::now();
      cpu.push_back(ProcessCpuMs() - c0);
      sub[0] += std::chrono::duration<double, std::milli>(ta - t0).count();
      sub[1] += std::chrono::duration<double, std::milli>(tb - ta).count();
      sub[2] += std::chrono::duration<double, std::milli>(t1 - tb).count();
      ms.push_back(std::chrono::duration<double, std::milli>(t1 - t0).count());
      drawCalls += render.lastFrameStats().drawCalls;
      triangles += render.lastFrameStats().triangles;
      ++frames;
    }
  }
  std::sort(ms.begin(), ms.end());
  auto pct = [&](double p) { return ms[std::min(ms.size() - 1, static_cast<std::size_t>(p * static_cast<double>(ms.size())))]; };
  state.counters["median_ms"] = pct(0.5);
  std::sort(cpu.begin(), cpu.end());
  // CPU time of every thread (the game's and the rasteriser's) per frame: steadier than wall
  // time on a shared machine; on two free cores the wall time is about half of it or more.
  state.counters["cpu_median_ms"] = cpu[cpu.size() / 2];
  state.counters["p99_ms"] = pct(0.99);
  state.counters["frame_ms"] = sub[0] / static_cast<double>(frames);
  state.counters["finish_ms"] = sub[1] / static_cast<double>(frames);
  state.counters["present_ms"] = sub[2] / static_cast<double>(frames);
  state.counters["draw_calls"] = static_cast<double>(drawCalls) / static_cast<double>(frames);
  state.counters["triangles"] = static_cast<double>(triangles) / static_cast<double>(frames);
}

void BM_ArenaFrame(benchmark::State& s) { RunArena(s, {}); }
void BM_ArenaFrameNoUi(benchmark::State& s) { RunArena(s, {true, true, false}); }
void BM_ArenaUiOnly(benchmark::State& s) { RunArena(s, {true, false, true}); }
void BM_ArenaGameOnlyNullBackend(benchmark::State& s) { RunArena(s, {false, true, true}); }

BENCHMARK(BM_ArenaFrame)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ArenaFrameNoUi)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ArenaUiOnly)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ArenaGameOnlyNullBackend)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace gw

BENCHMARK_MAIN();
