// Frame time of the arena at 1280 × 720 through OpenGL on SDL's offscreen driver (Mesa's
// software renderer in CI). The figure that counts is the one on two cores, as CI has them, so
// the benchmark pins itself before GL starts: llvmpipe gets 2 threads (LP_NUM_THREADS=2) and the
// process the first two cores it may run on (cores 0 and 1 unless started with a narrower
// set). It prints the cores it ran on and the load average at the start and the end.
// Each benchmark drives 600 frames of a chase camera circling the arena and reports the median
// and 99th percentile frame time (ms), draw calls and triangles per frame; a table of frame-time
// percentiles follows the benchmarks' own lines. The split shows where the time goes: the game's
// own frame on the null backend, drawing the world, drawing the UI.
// A warm-up lap of 60 frames round the same orbit comes first, so the shader variants the views
// need are compiled before the clock runs; its worst frame is reported as warmup_max_ms.
// serial_frames counts measured frames whose CPU time was under 1.2× their wall time: the
// rasteriser's threads ran one after the other on one core (the scheduler put both on the same
// core), which is what the slowest frames are made of.
// BM_ArenaDrawTimes waits for every draw of the lap and books it to its kind and entity (the
// table after the benchmarks): where the rasteriser's time goes, draw by draw.
// GW_BENCH_FRAMES=n measures only the first n frames of the lap (instruction counts under
// callgrind, where a whole lap takes minutes).
// GW_BENCH_SHOT=prefix writes prefix100.png and prefix400.png (frames 100 and 400);
// GW_BENCH_CSV=file writes every frame's wall and CPU time.
#include <benchmark/benchmark.h>
#include <sched.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <string>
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
  const char* name = "";
  // Not timed: the overdraw view of every 20th frame of the lap, as fragments shaded per pixel.
  bool overdraw = false;
  // Not timed as a frame: every draw waited for and booked to its kind and entity (DrawTimes),
  // printed as a table after the benchmarks.
  bool drawTimes = false;
};

struct Percentiles {
  std::string name;
  double p50, p90, p99, max;
};
std::vector<Percentiles>& Table() {
  static std::vector<Percentiles> table;
  return table;
}
DrawTimes& Draws() {
  static DrawTimes draws;
  return draws;
}

constexpr int kFrames = 600;

int MeasuredFrames() {
  const char* n = std::getenv("GW_BENCH_FRAMES");
  return n ? std::clamp(std::atoi(n), 1, kFrames) : kFrames;
}

// An orbit of 60 m radius at 6 m height, one turn per kFrames frames, looking ahead along it.
void PlaceCamera(Camera* cam, int frame) {
  float a = static_cast<float>(frame) / static_cast<float>(kFrames) * 6.2831853f;
  cam->transform().SetPosition({std::sin(a) * 60.0f, 6.0f, std::cos(a) * 60.0f});
  cam->transform().LookAt({std::sin(a + 0.6f) * 40.0f, 1.0f, std::cos(a + 0.6f) * 40.0f});
}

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
    wo.stencil = setup.overdraw;
    if (!render.OpenWindow(wo)) {
      state.SkipWithError("no GL context");
      return;
    }
  }
  Camera* cam = Camera::main();
  if (!setup.world) cam->cullingMask = 0;  // draw no world geometry (the UI still draws)
  // The chase camera follows a parked car; swing the camera round the arena instead so every
  // side of it is drawn.
  if (auto* follow = cam->GetComponent<CarCamera>()) follow->SetEnabled(false);
  double warmupMax = 0;
  for (int i = 0; i < kFrames; i += 10) {
    PlaceCamera(cam, i);
    auto t0 = std::chrono::steady_clock::now();
    engine.Frame(1.0 / 60.0);
    render.Finish();
    render.Present();
    warmupMax = std::max(warmupMax, std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count());
  }
  if (setup.overdraw) {
    std::vector<uint8_t> counts;
    double sum = 0, pixels = 0;
    int64_t heavy = 0, peak = 0;
    for (auto _ : state) {
      for (int i = 0; i < kFrames; i += 20) {
        PlaceCamera(cam, i);
        engine.Frame(1.0 / 60.0);
        int w = 0, h = 0;
        if (!render.ReadOverdraw(counts, w, h)) {
          state.SkipWithError("no stencil buffer for the overdraw view");
          return;
        }
        for (uint8_t c : counts) {
          sum += c;
          heavy += c >= 3;
          peak = std::max<int64_t>(peak, c);
        }
        pixels += static_cast<double>(counts.size());
      }
    }
    state.counters["fragments_per_pixel"] = sum / pixels;
    state.counters["pixels_3_or_more"] = static_cast<double>(heavy) / pixels;
    state.counters["max_per_pixel"] = static_cast<double>(peak);
    return;
  }
  if (setup.drawTimes) render.TimeDraws(&Draws());
  std::vector<double> ms, cpu;
  cpu.reserve(kFrames);
  ms.reserve(kFrames);
  int64_t drawCalls = 0, triangles = 0, frames = 0, serial = 0;
  double sub[3] = {0, 0, 0};
  const char* shot = std::getenv("GW_BENCH_SHOT");
  for (auto _ : state) {
    for (int i = 0, n = MeasuredFrames(); i < n; ++i) {
      PlaceCamera(cam, i);
      double c0 = ProcessCpuMs();
      auto t0 = std::chrono::steady_clock::now();
      engine.Frame(1.0 / 60.0);
      auto ta = std::chrono::steady_clock::now();
      render.Finish();
      auto tb = std::chrono::steady_clock::now();
      render.Present();
      auto t1 = std::chrono::steady_clock::now();
      cpu.push_back(ProcessCpuMs() - c0);
      double wall = std::chrono::duration<double, std::milli>(t1 - t0).count();
      if (cpu.back() < 1.2 * wall) ++serial;
      sub[0] += std::chrono::duration<double, std::milli>(ta - t0).count();
      sub[1] += std::chrono::duration<double, std::milli>(tb - ta).count();
      sub[2] += std::chrono::duration<double, std::milli>(t1 - tb).count();
      ms.push_back(std::chrono::duration<double, std::milli>(t1 - t0).count());
      drawCalls += render.lastFrameStats().drawCalls;
      triangles += render.lastFrameStats().triangles;
      ++frames;
      if (shot && (i == 100 || i == 400)) render.SaveScreenshot(std::string(shot) + std::to_string(i) + ".png");
    }
  }
  render.TimeDraws(nullptr);
  if (const char* csv = std::getenv("GW_BENCH_CSV")) {
    if (FILE* f = std::fopen(csv, "w")) {
      std::fprintf(f, "frame,wall_ms,cpu_ms\n");
      for (std::size_t k = 0; k < ms.size(); ++k) std::fprintf(f, "%zu,%.3f,%.3f\n", k, ms[k], cpu[k]);
      std::fclose(f);
    }
  }
  std::sort(ms.begin(), ms.end());
  auto pct = [&](double p) { return ms[std::min(ms.size() - 1, static_cast<std::size_t>(p * static_cast<double>(ms.size())))]; };
  state.counters["median_ms"] = pct(0.5);
  Table().push_back({setup.name, pct(0.5), pct(0.9), pct(0.99), ms.back()});
  state.counters["warmup_max_ms"] = warmupMax;
  if (setup.window) state.counters["serial_frames"] = static_cast<double>(serial);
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

void BM_ArenaFrame(benchmark::State& s) { RunArena(s, {true, true, true, "BM_ArenaFrame"}); }
void BM_ArenaFrameNoUi(benchmark::State& s) { RunArena(s, {true, true, false, "BM_ArenaFrameNoUi"}); }
void BM_ArenaUiOnly(benchmark::State& s) { RunArena(s, {true, false, true, "BM_ArenaUiOnly"}); }
void BM_ArenaGameOnlyNullBackend(benchmark::State& s) { RunArena(s, {false, true, true, "BM_ArenaGameOnlyNullBackend"}); }

// The render pass alone on the null backend, as headless runs have it: visibility of every
// renderer to every camera and the before-draw callbacks (the game reads visibility).
void BM_HeadlessRenderPass(benchmark::State& state) {
  RegisterPlatformTypes();
  RegisterGameTypes();
  EngineOptions eo;
  eo.headless = true;
  Engine engine(eo);
  engine.LoadSceneNow("arena");
  engine.Frame(1.0 / 60.0);
  if (GuiManager* gui = GuiManager::myGuiManager.get()) gui->SetSC();
  for (int i = 0; i < 60; ++i) engine.Frame(1.0 / 60.0);
  auto& render = engine.GetSystem<RenderSystem>();
  for (auto _ : state) render.OnRender();
  state.counters["renderers"] = static_cast<double>(render.renderers().size());
  state.counters["cameras"] = static_cast<double>(render.cameras().size());
}

void BM_ArenaOverdraw(benchmark::State& s) { RunArena(s, {true, true, true, "", true}); }
void BM_ArenaDrawTimes(benchmark::State& s) { RunArena(s, {true, true, true, "", false, true}); }
void BM_ArenaOverdrawNoUi(benchmark::State& s) { RunArena(s, {true, true, false, "", true}); }

BENCHMARK(BM_ArenaFrame)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ArenaFrameNoUi)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ArenaUiOnly)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ArenaGameOnlyNullBackend)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_HeadlessRenderPass)->Iterations(20000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ArenaOverdraw)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ArenaOverdrawNoUi)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ArenaDrawTimes)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace gw

namespace {

// Two llvmpipe threads on two cores; returns the cores kept (empty when pinning failed).
std::vector<int> PinToTwoCores() {
  setenv("LP_NUM_THREADS", "2", 1);
  std::vector<int> kept;
  cpu_set_t allowed;
  CPU_ZERO(&allowed);
  if (sched_getaffinity(0, sizeof(allowed), &allowed) != 0) return kept;
  cpu_set_t two;
  CPU_ZERO(&two);
  for (int c = 0; c < CPU_SETSIZE && kept.size() < 2; ++c)
    if (CPU_ISSET(c, &allowed)) {
      CPU_SET(c, &two);
      kept.push_back(c);
    }
  if (sched_setaffinity(0, sizeof(two), &two) != 0) kept.clear();
  return kept;
}

void PrintLoad(const char* when) {
  double load[3] = {0, 0, 0};
  if (getloadavg(load, 3) == 3) std::printf("load average %s: %.2f %.2f %.2f\n", when, load[0], load[1], load[2]);
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<int> cores = PinToTwoCores();
  cpu_set_t now;
  CPU_ZERO(&now);
  int count = sched_getaffinity(0, sizeof(now), &now) == 0 ? CPU_COUNT(&now) : -1;
  std::printf("cores: %d (", count);
  for (std::size_t i = 0; i < cores.size(); ++i) std::printf("%s%d", i ? ", " : "", cores[i]);
  std::printf("), LP_NUM_THREADS=%s\n", std::getenv("LP_NUM_THREADS"));
  PrintLoad("at start");
  std::fflush(stdout);
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  PrintLoad("at end");
  if (const gw::DrawTimes& d = gw::Draws(); d.frames > 0) {
    // Rows by their whole time, the heaviest first, as milliseconds and draws per frame.
    std::vector<std::pair<std::string, gw::DrawTimes::Row>> rows(d.rows.begin(), d.rows.end());
    std::sort(rows.begin(), rows.end(), [](const auto& a, const auto& b) {
      return a.second.submitMs + a.second.drawMs > b.second.submitMs + b.second.drawMs;
    });
    auto f = static_cast<double>(d.frames);
    std::printf("\nDraw times per frame over %lld frames (ms)\n%-48s %8s %8s %8s\n", static_cast<long long>(d.frames),
                "draw", "submit", "draw", "draws");
    gw::DrawTimes::Row all;
    for (const auto& [label, r] : rows) {
      std::printf("%-48s %8.3f %8.3f %8.2f\n", label.c_str(), r.submitMs / f, r.drawMs / f,
                  static_cast<double>(r.draws) / f);
      all.submitMs += r.submitMs;
      all.drawMs += r.drawMs;
      all.draws += r.draws;
    }
    std::printf("%-48s %8.3f %8.3f %8.2f\n", "all", all.submitMs / f, all.drawMs / f, static_cast<double>(all.draws) / f);
  }
  if (gw::Table().empty()) return 0;
  std::printf("\nFrame time percentiles (ms)\n%-36s %8s %8s %8s %8s\n", "benchmark", "p50", "p90", "p99", "max");
  for (const auto& r : gw::Table())
    std::printf("%-36s %8.2f %8.2f %8.2f %8.2f\n", r.name.c_str(), r.p50, r.p90, r.p99, r.max);
  return 0;
}
