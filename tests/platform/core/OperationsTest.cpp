// Named messages, deferred calls and timed routines.
#include <gtest/gtest.h>

#include <algorithm>

#include "Probe.h"
#include "platform/core/Static.h"
#include "support/World.h"

namespace gw::testing {
namespace {

class Operations : public ::testing::Test {
 protected:
  void SetUp() override {
    RegisterTypes<Probe>();
    Probe::log = &log;
  }
  void TearDown() override { Probe::log = nullptr; }
  ProbeLog log;
  World world;
};

TEST_F(Operations, MessagesReachEveryComponentWithTheOperation) {
  Entity* e = world.CreateEntity("e");
  auto* a = e->AddComponent<Probe>();
  auto* b = e->AddComponent<Probe>();
  b->SetEnabled(false);  // disabled components still receive messages
  e->SendMessage("Hit", 7);
  EXPECT_EQ(a->lastArg, 7);
  EXPECT_EQ(b->lastArg, 7);
  e->SendMessage("Hit", 2.9f);  // converted to the operation's argument type
  EXPECT_EQ(a->lastArg, 2);
  e->SendMessage("Ping", 5);  // an operation without argument takes a message with one
  EXPECT_EQ(log.Count("p:ping"), 2);
}

TEST_F(Operations, RequiredReceiverMissingLogsAnErrorAndInactiveEntitiesGetNothing) {
  world.ExpectErrors({"SendMessage Nobody has no receiver!"});
  Entity* e = world.CreateEntity("e");
  auto* p = e->AddComponent<Probe>();
  LogCapture cap;
  Log::SetQuiet(true);
  e->SendMessage("Nobody", {}, SendMessageOptions::RequireReceiver);
  e->SendMessage("Nobody", {}, SendMessageOptions::DontRequireReceiver);
  EXPECT_EQ(cap.Count("SendMessage Nobody has no receiver!"), 1);
  e->SetActive(false);
  e->SendMessage("Hit", 3);
  Log::SetQuiet(false);
  EXPECT_EQ(p->messages, 0);
}

TEST_F(Operations, DeferredCallsRunOnScaledTimeAndSurviveDisabling) {
  Entity* e = world.CreateEntity("e");
  auto* p = e->AddComponent<Probe>();
  p->Invoke("Ping", 0.5f);
  p->InvokeRepeating("Hit", 0.1f, 0.25f);
  p->SetEnabled(false);
  world.RunSeconds(0.4);
  EXPECT_EQ(log.Count("p:ping"), 0);
  EXPECT_EQ(p->messages, 2);  // 0.1, 0.35
  EXPECT_TRUE(p->IsInvoking("Ping"));
  world.RunSeconds(0.2);
  EXPECT_EQ(log.Count("p:ping"), 1);
  EXPECT_FALSE(p->IsInvoking("Ping"));
  Time::SetTimeScale(0);
  world.RunSeconds(2);
  EXPECT_EQ(p->messages, 3);  // 0.6 fired before; none at time scale 0
  Time::SetTimeScale(1);
  p->CancelInvoke();
  world.RunSeconds(1);
  EXPECT_EQ(p->messages, 3);
}

TEST_F(Operations, RepeatingCallsShorterThanAFrameKeepTheirRate) {
  Entity* e = world.CreateEntity("e");
  auto* p = e->AddComponent<Probe>();
  p->InvokeRepeating("Hit", 0.01f, 0.01f);  // 100 a second, six times the frame rate
  world.RunSeconds(10);
  EXPECT_EQ(p->messages, 1000);
}

// A handler that destroys its own entity at once: the delivery loop reads the entity after the
// handler returns, so the destroy waits for the end of the frame (and stops debug builds).
TEST_F(Operations, DestroyImmediateInsideAHandlerWaitsForTheEndOfTheFrame) {
  struct Case {
    const char* name;
    bool broadcast;
  };
  for (Case c : {Case{"send", false}, Case{"broadcast", true}}) {
    SCOPED_TRACE(c.name);
    Entity* parent = world.CreateEntity("parent");
    Entity* e = world.CreateEntity("doomed", &parent->transform());
    auto* first = e->AddComponent<Probe>();
    auto* second = e->AddComponent<Probe>();
    first->onHit = [](Probe& self) { DestroyImmediate(&self.entity()); };
    Ref<Entity> ref(e);
    auto deliver = [&] {
      if (c.broadcast)
        parent->BroadcastMessage("Hit", 4);
      else
        e->SendMessage("Hit", 4);
    };
#if defined(GW_ASSERTS)
    EXPECT_DEATH(deliver(), "message handlers");
    (void)second;
#else
    world.ExpectErrors({"while a message handler of entity 'doomed' runs"});
    LogCapture cap;
    Log::SetQuiet(true);
    deliver();
    Log::SetQuiet(false);
    ASSERT_TRUE(ref);
    EXPECT_EQ(second->messages, 1);  // the rest of the delivery still ran
    EXPECT_EQ(cap.Count("while a message handler of entity 'doomed' runs"), 1);
    world.Step(1);
    EXPECT_FALSE(ref);
#endif
    DestroyImmediate(parent);
  }
}

// A destroy step that destroys other trees at once, which destroy a third in turn: the scene's
// buffer of trees being torn down is shared by the nested destroys, and each tree goes whole.
TEST_F(Operations, DestroyStepsThatDestroyOtherTreesAtOnceFreeEveryTree) {
  auto tree = [&](const std::string& name, int children) {
    Entity* root = world.CreateEntity(name);
    for (int i = 0; i < children; ++i) {
      Entity* child = world.CreateEntity(name + std::to_string(i), &root->transform());
      world.CreateEntity(name + std::to_string(i) + "x", &child->transform())->AddComponent<Probe>()->id =
          name + std::to_string(i);
    }
    return root;
  };
  Entity* keep = world.CreateEntity("keep");
  const std::size_t before = world.scene().entityCount();
  Entity* a = tree("a", 2);
  Entity* b = tree("b", 3);
  Entity* c = tree("c", 4);
  Ref<Entity> ra(a), rb(b), rc(c);
  a->transform().GetChild(1)->GetChild(0)->entity().GetComponent<Probe>()->onDestroy = [&](Probe&) { DestroyImmediate(rb.get()); };
  b->transform().GetChild(0)->GetChild(0)->entity().GetComponent<Probe>()->onDestroy = [&](Probe&) { DestroyImmediate(rc.get()); };
  for (bool deferred : {false, true}) {
    SCOPED_TRACE(deferred ? "at the end of the frame" : "at once");
    if (deferred) {
      Entity* again = tree("a", 2);
      ra = again;
      rb = tree("b", 3);
      rc = tree("c", 4);
      again->transform().GetChild(1)->GetChild(0)->entity().GetComponent<Probe>()->onDestroy = [&](Probe&) { DestroyImmediate(rb.get()); };
      rb->transform().GetChild(0)->GetChild(0)->entity().GetComponent<Probe>()->onDestroy = [&](Probe&) { DestroyImmediate(rc.get()); };
      log.lines.clear();
      Destroy(again);
      world.Step(1);
    } else {
      DestroyImmediate(a);
    }
    EXPECT_FALSE(ra);
    EXPECT_FALSE(rb);
    EXPECT_FALSE(rc);
    EXPECT_EQ(world.scene().entityCount(), before);
    EXPECT_EQ(log.Count("c3:destroy"), 1);
    EXPECT_EQ(log.Count("b2:destroy"), 1);
    EXPECT_EQ(log.Count("a0:destroy"), 1);
    EXPECT_EQ(keep->name, "keep");
  }
}

Routine Counter(int& n, bool& done) {
  ++n;
  co_await NextFrame{};
  ++n;
  co_await WaitRealtime{0.1f};
  ++n;
  co_await NextFixedStep{};
  ++n;
  done = true;
}

Routine Outer(std::vector<int>& seq) {
  seq.push_back(1);
  co_await [](std::vector<int>& s) -> Routine {
    s.push_back(2);
    co_await WaitSeconds{0.1f};
    s.push_back(3);
  }(seq);
  seq.push_back(4);
}

TEST_F(Operations, RoutinesWaitAndNest) {
  Entity* e = world.CreateEntity("e");
  auto* p = e->AddComponent<Probe>();
  int n = 0;
  bool done = false;
  p->StartRoutine(Counter(n, done));
  EXPECT_EQ(n, 1);  // runs at once up to its first wait
  world.Step(1);
  EXPECT_EQ(n, 2);
  world.RunSeconds(0.2);
  EXPECT_TRUE(done);
  std::vector<int> seq;
  p->StartRoutine(Outer(seq));
  EXPECT_EQ(seq, (std::vector<int>{1, 2}));
  world.RunSeconds(0.2);
  EXPECT_EQ(seq, (std::vector<int>{1, 2, 3, 4}));
}

// Routine frames come from slabs of same-sized frames: more routines alive at once than one slab
// holds, ended and started again, each keeps its own state (no two share a frame).
TEST_F(Operations, ManyRoutinesAliveAtOnceKeepTheirOwnFrames) {
  Entity* e = world.CreateEntity("e");
  auto* p = e->AddComponent<Probe>();
  constexpr int kRoutines = 200;
  std::vector<int> counts(kRoutines, 0);
  auto tick = [](int& n, int id) -> Routine {
    const int mine = id * 1000;  // kept in the frame across the waits
    for (int i = 0; i < 3; ++i) {
      n = mine + i;
      co_await NextFrame{};
    }
    n = mine + 3;
  };
  for (int round = 0; round < 2; ++round) {
    for (int i = 0; i < kRoutines; ++i) p->StartRoutine(tick(counts[static_cast<std::size_t>(i)], i));
    world.Step(4);
    for (int i = 0; i < kRoutines; ++i) EXPECT_EQ(counts[static_cast<std::size_t>(i)], i * 1000 + 3) << "routine " << i;
    std::fill(counts.begin(), counts.end(), 0);
  }
}

TEST_F(Operations, RoutinesByNameEndWithTheirEntity) {
  Entity* e = world.CreateEntity("e");
  auto* p = e->AddComponent<Probe>();
  p->StartRoutine("Wait");
  EXPECT_TRUE(log.Has("p:routine-begin"));
  e->SetActive(false);
  e->SetActive(true);
  world.RunSeconds(1);
  EXPECT_FALSE(log.Has("p:routine-end"));
  p->StartRoutine("Wait");
  p->SetEnabled(false);  // disabling alone does not stop it
  world.RunSeconds(0.6);
  EXPECT_TRUE(log.Has("p:routine-end"));
  p->StartRoutine("Wait");
  DestroyImmediate(e);
  world.RunSeconds(1);  // no resume into a destroyed component
  EXPECT_EQ(log.Count("p:routine-end"), 1);
}

TEST_F(Operations, ScaledWaitsStopAtTimeScaleZeroButRealtimeWaitsDoNot) {
  Entity* e = world.CreateEntity("e");
  auto* p = e->AddComponent<Probe>();
  bool scaled = false, real = false;
  p->StartRoutine([](bool& f) -> Routine {
    co_await WaitSeconds{0.1f};
    f = true;
  }(scaled));
  p->StartRoutine([](bool& f) -> Routine {
    co_await WaitRealtime{0.1f};
    f = true;
  }(real));
  Time::SetTimeScale(0.0f);
  world.RunSeconds(1);
  EXPECT_FALSE(scaled);
  EXPECT_TRUE(real);
}

TEST(RandomSource, SameSeedSameSequenceAndRanges) {
  RandomSource a(42), b(42), c(43);
  bool differs = false;
  for (int i = 0; i < 100; ++i) {
    uint32_t x = a.NextU32();
    EXPECT_EQ(x, b.NextU32());
    differs |= x != c.NextU32();
  }
  EXPECT_TRUE(differs);
  World w;
  for (int i = 0; i < 1000; ++i) {
    int v = Random::Range(0, 3);
    EXPECT_GE(v, 0);
    EXPECT_LT(v, 3);
    float f = Random::Range(-1.0f, 1.0f);
    EXPECT_GE(f, -1.0f);
    EXPECT_LE(f, 1.0f);
  }
  EXPECT_EQ(Random::Range(5, 5), 5);
}

TEST(RandomSource, FloatRangeStaysInsideItsClosedEnds) {
  struct Case {
    float min, max, u;
  };
  // At u = 1 the first one rounds to one float step above max without the clamp.
  for (Case c : {Case{-3.3f, 0.7f, 1.0f}, Case{-3.3f, 0.7f, 0.0f}, Case{0.7f, -3.3f, 1.0f}, Case{2.0f, 2.0f, 0.5f}}) {
    float v = Random::RangeAt(c.min, c.max, c.u);
    EXPECT_GE(v, std::min(c.min, c.max)) << c.min << " " << c.max << " " << c.u;
    EXPECT_LE(v, std::max(c.min, c.max)) << c.min << " " << c.max << " " << c.u;
  }
  EXPECT_EQ(Random::RangeAt(-3.3f, 0.7f, 1.0f), 0.7f);
}

// Statics that a type declares go back to their declared values with every new engine.
struct Counted : Component {
  GW_COMPONENT(Counted, Component)
  static Static<int> instances;
  static Static<std::string> lastName;
  static Static<Ref<Counted>> live;
  void Awake() override {
    ++instances;
    lastName = entity().name;
    live = this;
  }
};
Static<int> Counted::instances{0};
Static<std::string> Counted::lastName{"none"};
Static<Ref<Counted>> Counted::live{nullptr};
GW_REGISTER(Counted)

TEST(Statics, ResetWhenAnEngineIsCreated) {
  RegisterTypes<Counted>();
  {
    World w;
    w.CreateEntity("a")->AddComponent<Counted>();
    EXPECT_EQ(Counted::instances, 1);
    EXPECT_EQ(Counted::lastName, "a");
    ASSERT_TRUE(Counted::live);
    EXPECT_EQ(Counted::live->entity().name, "a");
    DestroyImmediate(Counted::live.get());
    EXPECT_FALSE(Counted::live);  // the handle reads null once its component is gone
  }
  World w2;
  EXPECT_EQ(Counted::instances, 0);
  EXPECT_EQ(Counted::lastName, "none");
}

// Registered names come from the member pointers themselves.
struct Named : Component {
  GW_COMPONENT(Named, Component)
  int fireRate = 3;
  float _spread = 0.5f;
  void ApplyDamage(int) {}
  static void Reflect(TypeBuilder<Named>& t) {
    t.Fields<&Named::fireRate, &Named::_spread>().Methods<&Named::ApplyDamage>();
  }
};
GW_REGISTER(Named)

TEST(Registration, NamesComeFromTheMembers) {
  static_assert(MemberName<&Named::fireRate>() == "fireRate");
  static_assert(MemberName<&Named::ApplyDamage>() == "ApplyDamage");
  static_assert(MemberName<&Component::SetEnabled>() == "SetEnabled");
  const TypeInfo& t = Named::StaticType();
  EXPECT_NE(t.FindField("fireRate"), nullptr);
  EXPECT_NE(t.FindField("_spread"), nullptr);
  EXPECT_NE(t.FindMethod("ApplyDamage"), nullptr);
}

}  // namespace
}  // namespace gw::testing

namespace gw::testing {
namespace {
TEST(Engines, ANewWorldStaysCurrentWhenTheOldOneEndsAfterIt) {
  auto a = std::make_unique<World>();
  auto b = std::make_unique<World>();
  a.reset();  // ends after b was made
  EXPECT_EQ(&Engine::Get(), &b->engine());
  auto c = std::make_unique<World>();
  c.reset();
  EXPECT_EQ(&Engine::Get(), &b->engine());
  b.reset();
  EXPECT_EQ(Engine::TryGet(), nullptr);
}
}  // namespace
}  // namespace gw::testing
