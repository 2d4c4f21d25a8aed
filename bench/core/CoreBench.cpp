// Costs of the core object model, each beside its floor measured in the same run.
//   bench_core --benchmark_counters_tabular=true
#include <benchmark/benchmark.h>

#include <cstdlib>

#include "platform/core/Entity.h"
#include "support/World.h"
#include "AllocationCounter.h"


namespace gw {
namespace {

// Times frames, named messages and cloning of entities in a test world, and counts heap
// allocations per frame, with plain virtual or direct calls as the measure beside them. Benchmarks
// that use a world register their component types before building it, then fill it, and some run a
// few frames first. Spinner does the work in most of them: frames drive its Update, while its Hit
// is reached by name or directly.
struct Spinner : Component {
  GW_COMPONENT(Spinner, Component)
  float angle = 0;
  int hits = 0;
  void Update() override { angle += 0.5f; }
  void Hit(int d) { hits += d; }
  // The string "Hit" is the name BM_NamedMessageFiveComponents sends, so the two have to change
  // together.
  static void Reflect(TypeBuilder<Spinner>& t) { t.Field("angle", &Spinner::angle).Method<&Spinner::Hit>("Hit"); }
};
GW_REGISTER(Spinner)

struct Other : Component {
  GW_COMPONENT(Other, Component)
  float value = 1;
  // No method is reflected, so an Other has nothing that answers the Hit message.
  static void Reflect(TypeBuilder<Other>& t) { t.Field("value", &Other::value); }
};
GW_REGISTER(Other)

// The floor of the frame loop: the same virtual calls on plain objects.
struct PlainBase {
  // The objects are deleted through unique_ptr<PlainBase>, which is undefined behaviour without a
  // virtual destructor.
  virtual ~PlainBase() = default;
  virtual void Update() = 0;
};
struct Plain : PlainBase {
  float angle = 0;
  void Update() override { angle += 0.5f; }
};

void BM_FrameLoop10kEntities(benchmark::State& state) {
  RegisterTypes<Spinner>();
  testing::World w;
  for (int i = 0; i < 10000; ++i) w.CreateEntity("e")->AddComponent<Spinner>();
  w.Step(2);
  for (auto _ : state) w.Step(1);
  // A rate that is inverted gives time divided by the count: 1000 frames in 0.2 s make 0.2 /
  // 10,000,000 = 2e-8 s, or 20 ns per entity and frame.
  state.counters["per_entity_ns"] = benchmark::Counter(10000.0 * static_cast<double>(state.iterations()),
                                                       benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_FrameLoop10kEntities)->Unit(benchmark::kMicrosecond);

// The floor the frame loop is held to: the same 10 000 virtual calls on the same component
// objects, from a plain vector, with no engine in between.
void BM_SameCallsPlainLoop(benchmark::State& state) {
  RegisterTypes<Spinner>();
  testing::World w;
  std::vector<Component*> comps;
  for (int i = 0; i < 10000; ++i) comps.push_back(w.CreateEntity("e")->AddComponent<Spinner>());
  for (auto _ : state) {
    for (Component* c : comps) c->Update();
    // Makes the compiler treat the written angles as read, so it can't merge or drop whole passes.
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_SameCallsPlainLoop)->Unit(benchmark::kMicrosecond);

// For comparison only: virtual calls on small, densely allocated objects.
void BM_PlainLoop10kVirtualCalls(benchmark::State& state) {
  std::vector<std::unique_ptr<PlainBase>> objs;
  for (int i = 0; i < 10000; ++i) objs.push_back(std::make_unique<Plain>());
  for (auto _ : state) {
    for (auto& o : objs) o->Update();
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_PlainLoop10kVirtualCalls)->Unit(benchmark::kMicrosecond);

void BM_NamedMessageFiveComponents(benchmark::State& state) {
  RegisterTypes<Spinner, Other>();
  testing::World w;
  Entity* e = w.CreateEntity("e");
  e->AddComponent<Other>();
  e->AddComponent<Other>();
  e->AddComponent<Other>();
  auto* s = e->AddComponent<Spinner>();
  // Built once and outside the loop, so the timing holds the send but not the making of the id.
  static const MessageId kHit("Hit");
  const MessageArg arg = 1;
  for (auto _ : state) e->SendMessage(kHit, arg, SendMessageOptions::DontRequireReceiver);
  benchmark::DoNotOptimize(s->hits);
}
BENCHMARK(BM_NamedMessageFiveComponents);

// Kept out of line so that a real call is timed; inlined, the additions could be folded together.
__attribute__((noinline)) void DirectHit(Spinner* s, int d) { s->Hit(d); }
void BM_DirectCall(benchmark::State& state) {
  RegisterTypes<Spinner>();
  testing::World w;
  auto* s = w.CreateEntity("e")->AddComponent<Spinner>();
  for (auto _ : state) {
    DirectHit(s, 1);
    benchmark::ClobberMemory();
  }
  benchmark::DoNotOptimize(s->hits);
}
BENCHMARK(BM_DirectCall);

void BM_CloneTemplate20Entities(benchmark::State& state) {
  RegisterTypes<Spinner, Other>();
  testing::World w;
  Entity* root = w.CreateEntity("root");
  root->AddComponent<Spinner>();
  Transform* parent = &root->transform();
  for (int i = 0; i < 19; ++i) {
    Entity* c = w.CreateEntity("child", parent);
    c->AddComponent<Other>();
    // Every fourth child becomes the next parent: children 0-3 hang from the root, 4-7 from child
    // 3, and so on to 16-18 under child 15. With the root that makes 20 entities, five levels
    // below it.
    if (i % 4 == 3) parent = &c->transform();
  }
  root->SetActive(false);
  for (auto _ : state) {
    Entity* c = Instantiate(*root, Vec3(0), math::Identity());
    // Destroying the clone is left out of the time, yet done each pass so that clones don't pile
    // up in the world.
    state.PauseTiming();
    DestroyImmediate(c);
    state.ResumeTiming();
  }
  // Dividing the count by 1e6 turns the result into microseconds: 100 clones in 0.004 s give 0.004
  // / 0.002 = 2 per entity.
  state.counters["per_entity_us"] = benchmark::Counter(20.0 * static_cast<double>(state.iterations()) / 1e6,
                                                       benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_CloneTemplate20Entities)->Unit(benchmark::kMicrosecond);

void BM_AllocationsPerFrame(benchmark::State& state) {
  RegisterTypes<Spinner>();
  testing::World w;
  for (int i = 0; i < 1000; ++i) w.CreateEntity("e")->AddComponent<Spinner>();
  // Allocations made in the first ten frames fall before the first reading and are not counted.
  w.Step(10);
  long before = bench::AllocationCount();
  int64_t frames = 0;
  for (auto _ : state) {
    w.Step(1);
    ++frames;
  }
  state.counters["allocations_per_frame"] = static_cast<double>(bench::AllocationCount() - before) / static_cast<double>(frames);
}
BENCHMARK(BM_AllocationsPerFrame);

}  // namespace
}  // namespace gw

BENCHMARK_MAIN();
