#include <gtest/gtest.h>

#include "Probe.h"
#include "support/World.h"

namespace gw::testing {
namespace {

class Entities : public ::testing::Test {
 protected:
  void SetUp() override { RegisterTypes<Probe>(); }
  World world;
};

TEST_F(Entities, RefsReadNullAfterDestruction) {
  Entity* e = world.CreateEntity("e");
  auto* p = e->AddComponent<Probe>();
  Ref<Entity> re(e);
  Ref<Probe> rp(p);
  Ref<Component> rc(rp);
  Destroy(e);
  EXPECT_TRUE(re);  // still there until the end of the frame
  EXPECT_TRUE(e->destroyRequested());
  world.Step(1);
  EXPECT_FALSE(re);
  EXPECT_FALSE(rp);
  EXPECT_FALSE(rc);
  EXPECT_EQ(rp.get(), nullptr);
}

TEST_F(Entities, ActiveInHierarchyFollowsAncestors) {
  Entity* a = world.CreateEntity("a");
  Entity* b = world.CreateEntity("b", &a->transform());
  a->SetActive(false);
  EXPECT_TRUE(b->activeSelf());
  EXPECT_FALSE(b->activeInHierarchy());
  a->SetActive(true);
  EXPECT_TRUE(b->activeInHierarchy());
  Entity* off = world.CreateEntity("off");
  off->SetActive(false);
  b->transform().SetParent(&off->transform());
  EXPECT_FALSE(b->activeInHierarchy());
}

TEST_F(Entities, Lookups) {
  Entity* a = world.CreateEntity("a");
  a->tag = "Enemy";
  a->AddComponent<Probe>()->id = "first";
  Entity* b = world.CreateEntity("b");
  b->tag = "Enemy";
  b->AddComponent<Probe>()->id = "second";
  Entity* c = world.CreateEntity("c");
  c->AddComponent<Probe>();
  c->SetActive(false);
  EXPECT_EQ(FindObjectOfType<Probe>()->id, "first");
  EXPECT_EQ(FindObjectsOfType<Probe>().size(), 2u);
  EXPECT_EQ(FindObjectsOfType<Probe>(true).size(), 3u);
  EXPECT_EQ(FindActiveEntity("b"), b);
  EXPECT_EQ(FindActiveEntity("c"), nullptr);  // inactive
  EXPECT_EQ(FindEntitiesWithTag("Enemy").size(), 2u);
  EXPECT_EQ(a->GetComponent<Component>(), &a->transform());
  EXPECT_EQ(a->GetComponent<Probe>()->id, "first");
}

// Searches read a copy of each entity's component kinds that the scene keeps in step with its
// list: a component added later to an old entity, clones, a tree moved to the end and entities
// freed in the middle all show in what is found, and in the list's order.
TEST_F(Entities, SearchesFollowAddsClonesMovesAndFrees) {
  auto ids = [&] {
    std::string out;
    world.scene().ForEachObjectOfType<Probe>([&](Probe* p) { out += p->id; });
    return out;
  };
  Entity* a = world.CreateEntity("a");
  Entity* b = world.CreateEntity("b");
  Entity* c = world.CreateEntity("c");
  c->AddComponent<Probe>()->id = "c";
  a->AddComponent<Probe>()->id = "a";  // an old entity, added to after others were made
  EXPECT_EQ(ids(), "ac");
  Entity* templ = world.CreateEntity("t");
  world.CreateEntity("child", &templ->transform())->AddComponent<Probe>()->id = "k";
  Entity* copy = world.scene().Instantiate(*templ);
  EXPECT_EQ(ids(), "ackk");
  copy->GetComponentInChildren<Probe>()->id = "K";
  world.scene().MoveTreeToEnd(*a);  // a alone: a tree of one
  EXPECT_EQ(ids(), "ckKa");
  world.scene().DestroyImmediate(b);
  world.scene().DestroyImmediate(templ);
  EXPECT_EQ(ids(), "cKa");
  world.CreateEntity("d")->AddComponent<Probe>()->id = "d";
  EXPECT_EQ(ids(), "cKad");
  EXPECT_EQ(FindObjectOfType<Probe>()->id, "c");
  // Every component is a Component, transforms and all: that search passes every entity.
  std::size_t all = 0;
  for (const auto& e : world.scene().entities())
    if (e && e->activeInHierarchy()) all += e->components().size();
  EXPECT_EQ(FindObjectsOfType<Component>().size(), all);
  EXPECT_GT(all, 5u);
}

// A probe of a second kind, and one of the first kind by inheritance.
class OtherProbe final : public Component {
  GW_COMPONENT(OtherProbe, Component)
};
GW_REGISTER(OtherProbe)
class DerivedProbe final : public Probe {
  GW_COMPONENT(DerivedProbe, Probe)
};
GW_REGISTER(DerivedProbe)

// One walk for several kinds gives each kind what its own search gives, in the same order.
TEST_F(Entities, OneWalkForSeveralKindsFindsWhatEachSearchFinds) {
  RegisterTypes<OtherProbe, DerivedProbe>();
  Entity* a = world.CreateEntity("a");
  a->AddComponent<OtherProbe>();
  a->AddComponent<Probe>();
  world.CreateEntity("b")->AddComponent<DerivedProbe>();
  Entity* off = world.CreateEntity("off");
  off->AddComponent<Probe>();
  off->SetActive(false);
  world.CreateEntity("c")->AddComponent<OtherProbe>();
  for (bool inactive : {false, true}) {
    std::vector<Component*> found[2];
    found[0].push_back(nullptr);  // what a list held before is dropped
    world.scene().CollectObjectsOfTypes<Probe, OtherProbe>(found, inactive);
    auto probes = world.scene().FindObjectsOfType<Probe>(inactive);
    auto others = world.scene().FindObjectsOfType<OtherProbe>(inactive);
    EXPECT_EQ(found[0], std::vector<Component*>(probes.begin(), probes.end()));
    EXPECT_EQ(found[1], std::vector<Component*>(others.begin(), others.end()));
    EXPECT_EQ(found[0].size(), inactive ? 3u : 2u);
  }
}

TEST_F(Entities, CloneRemapsReferencesInsideTheTree) {
  Entity* outside = world.CreateEntity("outside");
  Entity* root = world.CreateEntity("weapon");
  Entity* muzzle = world.CreateEntity("muzzle", &root->transform());
  muzzle->transform().SetLocalPosition({0, 0, 2});
  auto* p = root->AddComponent<Probe>();
  p->other = muzzle;
  p->others = {Ref<Entity>(outside), Ref<Entity>(muzzle)};
  p->id = "w";
  Entity* parent = world.CreateEntity("parent");
  Entity* clone = Instantiate(*root, {5, 0, 0}, math::Euler(0, 90, 0), &parent->transform());
  auto* cp = clone->GetComponent<Probe>();
  ASSERT_NE(cp, nullptr);
  EXPECT_EQ(cp->id, "w");
  Entity* cm = &clone->transform().GetChild(0)->entity();
  EXPECT_EQ(cp->other.get(), cm);
  EXPECT_EQ(cp->others[0].get(), outside);
  EXPECT_EQ(cp->others[1].get(), cm);
  EXPECT_EQ(clone->transform().parent(), &parent->transform());
  EXPECT_NEAR(cm->transform().position().x, 7.0f, 1e-4f);
}

TEST_F(Entities, LayerIsChecked) {
  world.ExpectErrors({"layer 40 is outside 0 to 31"});
  Entity* e = world.CreateEntity("e");
  LogCapture cap;
  Log::SetQuiet(true);
  e->SetLayer(40);
  Log::SetQuiet(false);
  EXPECT_EQ(e->layer(), 0);
  EXPECT_EQ(cap.ErrorCount(), 1);
  e->SetLayer(8);
  EXPECT_EQ(e->layer(), 8);
}

// Documented preconditions stop a build with GW_ASSERTS at the broken call.
TEST(Asserts, BrokenPreconditionsStopTheProgram) {
#if !defined(GW_ASSERTS)
  GTEST_SKIP() << "GW_ASSERTS is off in this build";
#else
  EXPECT_DEATH(Engine::Get(), "no engine");
  World w;
  Ref<Entity> gone(w.CreateEntity("gone"));
  DestroyImmediate(gone.get());
  EXPECT_DEATH((void)gone->name, "null or stale Ref");
  EXPECT_DEATH((void)*Ref<Entity>{}, "null or stale Ref");
#endif
}

}  // namespace
}  // namespace gw::testing
