// Crowd update through our layer (NavMeshAgent components on entities, the nav system's frame
// tick: parameter sync, crowd update, transforms written back) beside Detour's own dtCrowd::update
// of the same agents with no layer. Both run the same fixed number of frames from the same start,
// so they simulate exactly the same crowd; compare their times per frame.
#include <benchmark/benchmark.h>

#include <glm/gtc/matrix_transform.hpp>

#include "platform/core/Entity.h"
#include "platform/core/Scene.h"
#include "platform/nav/NavMesh.h"
#include "platform/nav/NavMeshAgent.h"
#include "platform/nav/NavMeshSystem.h"
#include "platform/nav/NavTypes.h"
#include "support/World.h"

namespace gw {
namespace {

constexpr int kFrames = 600;  // 10 s of play per run
constexpr float kDt = 1.0f / 60.0f;

Mat4 Box(Vec3 c, Vec3 s) { return glm::scale(glm::translate(Mat4(1.0f), c), s); }

// 120 x 120 m with a grid of 16 blocks to walk around.
NavGeometry Level() {
  NavGeometry g;
  g.AddBox(Box({0, -0.5f, 0}, {120, 1, 120}));
  for (int i = 0; i < 4; ++i)
    for (int j = 0; j < 4; ++j)
      g.AddBox(Box({-36.0f + 24.0f * static_cast<float>(i), 1.5f, -36.0f + 24.0f * static_cast<float>(j)}, {6, 3, 6}));
  return g;
}

// Deterministic start and goal points off the blocks (a fixed linear congruential sequence).
struct Points {
  explicit Points(int n) {
    uint32_t s = 12345;
    auto next = [&s] {
      s = s * 1664525u + 1013904223u;
      return static_cast<float>(s >> 8) / static_cast<float>(1u << 24) * 110.0f - 55.0f;
    };
    for (int i = 0; i < n; ++i) {
      starts.emplace_back(next(), 0.0f, next());
      goals.emplace_back(next(), 0.0f, next());
    }
  }
  std::vector<Vec3> starts, goals;
};

struct Scenario {
  testing::World world;
  std::vector<NavMeshAgent*> agents;
  explicit Scenario(int n) {
    RegisterPlatformNavTypes();
    auto& nav = world.engine().GetSystem<NavMeshSystem>();
    nav.AddExtraGeometry(Level());
    nav.EnsureMesh();
    Points pts(n);
    for (int i = 0; i < n; ++i) {
      NavMeshHit hit;
      Vec3 at = pts.starts[static_cast<std::size_t>(i)];
      if (NavMesh::SamplePosition(at, hit, 5.0f, NavMesh::AllAreas)) at = hit.position;
      Entity* e = world.CreateEntity("Agent");
      e->transform().SetPosition(at);
      auto* a = e->AddComponent<NavMeshAgent>();
      agents.push_back(a);
    }
    nav.Tick(kDt);  // placement
    for (int i = 0; i < n; ++i) agents[static_cast<std::size_t>(i)]->SetDestination(pts.goals[static_cast<std::size_t>(i)]);
  }
};

void BM_CrowdOurs(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  Scenario sc(n);
  auto& nav = sc.world.engine().GetSystem<NavMeshSystem>();
  for (auto _ : state) nav.Tick(kDt);
  state.counters["agents"] = static_cast<double>(nav.crowd().count());
  state.counters["capacity"] = static_cast<double>(nav.crowd().capacity());
}

// The same agents, the same mesh, the same parameters and requests, straight into a dtCrowd.
void BM_CrowdDetour(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  Scenario sc(n);  // builds the mesh and finds the same placements and goals
  auto& nav = sc.world.engine().GetSystem<NavMeshSystem>();
  dtCrowd* crowd = dtAllocCrowd();
  crowd->init(nav.crowd().capacity(), 2.0f, nav.mesh());
  NavCrowd::ConfigureAvoidance(*crowd);
  for (NavMeshAgent* a : sc.agents) {
    const dtCrowdAgent* ours = nav.crowd().agent(a->handle());
    int idx = crowd->addAgent(ours->npos, &ours->params);
    crowd->requestMoveTarget(idx, ours->targetRef, ours->targetPos);
  }
  // Ours no longer needed; keep its crowd idle so both measure one crowd.
  for (NavMeshAgent* a : sc.agents) a->SetEnabled(false);
  for (auto _ : state) crowd->update(kDt, nullptr);
  state.counters["capacity"] = static_cast<double>(crowd->getAgentCount());
  dtFreeCrowd(crowd);
}

void BM_SamplePosition(benchmark::State& state) {
  testing::World world;
  auto& nav = world.engine().GetSystem<NavMeshSystem>();
  nav.AddExtraGeometry(Level());
  nav.EnsureMesh();
  Points pts(4096);
  std::size_t i = 0;
  int found = 0;
  for (auto _ : state) {
    NavMeshHit hit;
    Vec3 p = pts.starts[i++ & 4095] + Vec3(0, 2.0f, 0);
    found += NavMesh::SamplePosition(p, hit, 10.0f, NavMesh::WalkableMask) ? 1 : 0;
    benchmark::DoNotOptimize(hit);
  }
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations()));
  state.counters["found"] = static_cast<double>(found) / static_cast<double>(state.iterations());
}

// The bake itself: a 200 x 200 m ground with 20 blocks at the default 0.3 m cells.
void BM_Bake(benchmark::State& state) {
  NavGeometry g;
  g.AddBox(Box({0, -0.5f, 0}, {200, 1, 200}));
  for (int i = 0; i < 20; ++i)
    g.AddBox(Box({-90.0f + 9.0f * static_cast<float>(i), 1, static_cast<float>((i * 37) % 160 - 80)}, {4, 2, 4}));
  for (auto _ : state) {
    NavBakeResult r = BakeNavMesh(g, NavBuildSettings{});
    benchmark::DoNotOptimize(r.ok);
    state.counters["polygons"] = static_cast<double>(r.data.polyCount);
  }
}

}  // namespace

BENCHMARK(BM_CrowdOurs)->Arg(15)->Arg(150)->Arg(1500)->Iterations(kFrames)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_CrowdDetour)->Arg(15)->Arg(150)->Arg(1500)->Iterations(kFrames)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SamplePosition)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Bake)->Iterations(3)->Unit(benchmark::kMillisecond);

}  // namespace gw

BENCHMARK_MAIN();
