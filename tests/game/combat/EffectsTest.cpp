/*
 * Checks the visible side of combat: spinning gun barrels, bullet-hole decals, mirrored twin guns
 * and health bars. The fixtures build a small hierarchy around the component on top of CombatRig,
 * and the tests step the world and read transforms, texture coordinates or material colours.
 * Decals go through a pool whose single instance is shown again and again, so state left over from
 * one showing would appear in the next.
 */
#include <set>

#include "CombatRig.h"
#include "combat/BarrelSpinner.h"
#include "combat/BulletHoleDecal.h"
#include "combat/HealthBar.h"
#include "combat/TwinWeaponMount.h"
#include "camera/CarCamera.h"
#include "platform/data/SceneLoader.h"
#include "platform/render/Material.h"
#include "platform/render/MeshFilter.h"
#include "platform/render/MeshRenderer.h"
#include "pools/PoolsManager.h"
#include "session/PlayerData.h"

namespace gw::testing {
namespace {

class Effects : public CombatRig {};

TEST_F(Effects, TheBarrelSpinsUpWhileFiringAndRunsDownAtHalfTheRate) {
  BarrelSpinner* spinner = world.CreateEntity("Barrel")->AddComponent<BarrelSpinner>();
  world.Step();
  spinner->PlayWFX();
  // At 900 per second the barrel has 450 after 0.5 s and passes 500 after 0.56 s, so 0.6 s is
  // enough. In steps of 15 it reaches 510.
  world.RunSeconds(0.5);
  EXPECT_LT(spinner->crSpeed, 500);
  world.RunSeconds(0.1);
  EXPECT_GE(spinner->crSpeed, 500);
  EXPECT_LT(spinner->crSpeed, 500 + 900.0f / 60 + 1e-3f) << "one step past at most";
  spinner->StopWFX();
  // Running down at 450 per second, 510 takes about 1.13 s, which lies between the checks at 1.0 s
  // and 1.2 s.
  world.RunSeconds(1.0);
  EXPECT_GT(spinner->crSpeed, 0);
  world.RunSeconds(0.2);
  EXPECT_LE(spinner->crSpeed, 0);
  const Quat still = spinner->transform().rotation();
  world.Step();
  EXPECT_EQ(spinner->transform().rotation(), still);
}

// A pooled decal on a quad: the sheet cell it shows, its turn and its fade.
class Decals : public CombatRig {
 protected:
  BulletHoleDecal* Decal(Vec2 frames) {
    // The decal sits below the pooled root, so that its own random turn outlives the spawn's.
    Entity* templ = SceneLoader::LoadTemplateText(world.scene(), R"({"name": "Hole", "active": true,
        "components": [{"type": "DespawnIn", "time": 30}],
        "children": [{"name": "Decal", "components": [{"type": "MeshFilter", "mesh": "Quad"},
                       {"type": "MeshRenderer", "materials": ["Particles/Alpha Blended|#ffffffc0"]},
                       {"type": "BulletHoleDecal", "randomRotation": true}]}]})", "Hole.json");
    // Set on the template before the pool gets it, so that the pooled copy carries the frame
    // count.
    templ->GetComponentInChildren<BulletHoleDecal>(true)->frames = frames;
    pools = world.CreateEntity("Pools")->AddComponent<PoolsManager>();
    Pool p(templ);
    // One instance only, so a despawn followed by a spawn brings back the same decal, which the
    // reuse test depends on.
    p.size = 1;
    pools->pools.push_back(p);
    world.Step();
    return Spawn();
  }
  BulletHoleDecal* Spawn() {
    Entity* e = PoolsManager::Spawn("Hole", Vec3(0), math::Identity());
    return e ? e->GetComponentInChildren<BulletHoleDecal>() : nullptr;
  }
  static Vec2 Cell(const BulletHoleDecal* d, Vec2 frames) {
    const std::vector<Vec2>& uv = d->GetComponent<MeshFilter>()->mesh()->uv();
    // uv[0] is the cell's low corner, so with 4 × 2 frames (0.75, 0.5) becomes cell (3, 1);
    // rounding absorbs the float error.
    return Vec2(std::round(uv[0].x * frames.x), std::round(uv[0].y * frames.y));
  }
  PoolsManager* pools = nullptr;
};

TEST_F(Decals, EachShowingPicksACellOfTheSheet) {
  for (Vec2 frames : {Vec2(2, 2), Vec2(4, 2)}) {
    SCOPED_TRACE(frames.x);
    BulletHoleDecal* d = Decal(frames);
    ASSERT_NE(d, nullptr);
    std::set<std::pair<int, int>> seen;
    // With equally likely cells, the chance of missing one of 8 in 200 showings is about 8 ×
    // (7/8)^200, or 2 in 100 billion, so a random failure of the count below is not a concern.
    for (int i = 0; i < 200; ++i) {
      const std::vector<Vec2>& uv = d->GetComponent<MeshFilter>()->mesh()->uv();
      const Vec2 cell = Cell(d, frames);
      EXPECT_NEAR(uv[3].x - uv[0].x, 1 / frames.x, 1e-5f);
      EXPECT_NEAR(uv[1].y - uv[0].y, 1 / frames.y, 1e-5f);
      EXPECT_LT(cell.x, frames.x);
      EXPECT_LT(cell.y, frames.y);
      seen.insert({static_cast<int>(cell.x), static_cast<int>(cell.y)});
      // The pool handed out the root, so the root is given back, not the decal below it.
      PoolsManager::Despawn(d->transform().parent() ? &d->transform().parent()->entity() : nullptr);
      d = Spawn();
    }
    EXPECT_EQ(seen.size(), static_cast<std::size_t>(frames.x * frames.y));
    world.scene().DestroyImmediate(&pools->entity());
  }
}

TEST_F(Decals, ASheetLeftAtZeroFramesShowsTheWholeTexture) {
  BulletHoleDecal* d = Decal(Vec2(0, 0));
  ASSERT_NE(d, nullptr);
  const std::vector<Vec2>& uv = d->GetComponent<MeshFilter>()->mesh()->uv();
  EXPECT_EQ(uv[0], Vec2(0, 0));
  EXPECT_EQ(uv[3], Vec2(1, 1));
}

TEST_F(Decals, OpaqueForTwoSecondsThenFadingAndRestartedOnReuse) {
  BulletHoleDecal* d = Decal(Vec2(2, 2));
  EXPECT_FLOAT_EQ(d->orgAlpha, 0xc0 / 255.0f);
  Material* m = d->GetComponent<MeshRenderer>()->material();
  world.RunSeconds(1.9);
  EXPECT_FLOAT_EQ(m->GetColor("_TintColor").a, d->orgAlpha);
  // The fade runs from 2 s to 10 s, so at 6 s (10 − 6) / 8 = 0.5 of the original alpha is left.
  world.RunSeconds(4.1);  // 6 s in: half way through the fade
  EXPECT_NEAR(m->GetColor("_TintColor").a, d->orgAlpha * 0.5f, 0.01f);
  const Quat before = d->transform().localRotation();
  PoolsManager::Despawn(&d->transform().parent()->entity());
  BulletHoleDecal* again = Spawn();
  ASSERT_EQ(again, d);
  EXPECT_FLOAT_EQ(m->GetColor("_TintColor").a, d->orgAlpha);
  EXPECT_NEAR(d->life, d->lifetime, 1.0f / 60 + 1e-5f) << "its first frame already counted";
  EXPECT_NE(d->transform().localRotation(), before);
  world.RunSeconds(10.5);
  EXPECT_FLOAT_EQ(m->GetColor("_TintColor").a, 0);
  // 6 + 10.5 = 16.5 s is still short of the first showing's 30 s despawn time, so a count of 1
  // also shows that its timer ended when the decal was despawned.
  EXPECT_EQ(world.scene().routineCount(), 1u) << "only the decal's own despawn timer";
}

// car3 / Weapons / W2 / Gun: the gun's mount doubles its slot W2 for a weapon level above 1.
class Twins : public CombatRig {
 protected:
  TwinWeaponMount* Build(int storedLevel) {
    // The level is stored before the mount exists, so it is in place whenever the mount reads it,
    // and a level left by another test does not count.
    PlayerData::SaveWeaponUpgrade(2, 1, storedLevel);
    Entity* car = world.CreateEntity("car3");
    Entity* weapons = world.CreateEntity("Weapons", &car->transform());
    model = world.CreateEntity("W2", &weapons->transform());
    model->transform().SetLocalPosition(Vec3(0.6f, 0.2f, 0));
    Entity* mount = world.CreateEntity("Gun", &model->transform());
    mount->SetActive(false);
    TwinWeaponMount* m = mount->AddComponent<TwinWeaponMount>();
    mount->SetActive(true);
    return m;
  }
  Entity* model = nullptr;
};

TEST_F(Twins, AWeaponAboveLevelOneIsDoubledMirrored) {
  TwinWeaponMount* mount = Build(2);
  // The mount component is gone after the steps, so its entity is taken now and `mount` must not
  // be used below.
  Entity& mountEntity = mount->entity();
  world.Step();
  world.Step();
  EXPECT_EQ(mountEntity.GetComponent<TwinWeaponMount>(), nullptr) << "removed after doubling";
  EXPECT_EQ(model->transform().localPosition(), Vec3(0));
  ASSERT_EQ(mountEntity.transform().childCount(), 1);
  Transform& copy = *mountEntity.transform().GetChild(0);
  EXPECT_EQ(copy.entity().name, "W2");
  EXPECT_NEAR(copy.lossyScale().y, -1, 1e-4f);
}

TEST_F(Twins, LevelOneLeavesTheModelAlone) {
  TwinWeaponMount* mount = Build(1);
  world.Step();
  EXPECT_NE(mount->entity().GetComponent<TwinWeaponMount>(), nullptr);
  EXPECT_EQ(mount->transform().childCount(), 0);
  EXPECT_EQ(model->transform().localPosition(), Vec3(0.6f, 0.2f, 0));
}

class Bars : public CombatRig {
 protected:
  void SetUp() override {
    CombatRig::SetUp();
    camera = world.CreateEntity("Chase");
    camera->AddComponent<CarCamera>();
    Entity* unit = world.CreateEntity("Unit");
    Entity* e = world.CreateEntity("Bar", &unit->transform());
    graphic = world.CreateEntity("Graphic", &e->transform());
    // Added last: the first test expects the bar to know the camera and to have hidden its graphic
    // before any step, so both must exist by now.
    bar = e->AddComponent<HealthBar>();
  }
  Entity* camera = nullptr;
  Entity* graphic = nullptr;
  HealthBar* bar = nullptr;
};

TEST_F(Bars, AnUnstartedBarKeepsItsGraphicHidden) {
  EXPECT_FALSE(graphic->activeSelf());
  EXPECT_EQ(bar->ca.get(), &camera->transform());
  world.Step();
  EXPECT_FALSE(graphic->activeSelf());
}

TEST_F(Bars, AnEnemysBarScalesToWhatIsLeftAndTurnsWithTheCamera) {
  bar->SetStartAIHealth(200);
  EXPECT_TRUE(graphic->activeSelf());
  bar->SetHealth(50);
  // 50 / 200 = 0.25 along x and z, while y stays 1. At zero health the bar shrinks to nothing but
  // remains active; DestroyHealth is what switches it off.
  EXPECT_EQ(bar->transform().localScale(), Vec3(0.25f, 1, 0.25f));
  camera->transform().SetRotation(math::Euler(10, 40, 0));
  world.Step();
  EXPECT_NEAR(math::Angle(bar->transform().forward(), camera->transform().forward()), 0, 0.01f);
  bar->SetHealth(0);
  EXPECT_EQ(bar->transform().localScale(), Vec3(0, 1, 0));
  EXPECT_TRUE(bar->entity().activeSelf());
  bar->DestroyHealth();
  EXPECT_FALSE(bar->entity().activeSelf());
}

TEST_F(Bars, ThePlayersBarIsDetachedAndKeepsItsTurn) {
  bar->SetStartHealth(100);
  EXPECT_EQ(bar->transform().parent(), nullptr);
  EXPECT_FALSE(bar->hbRotation);
  EXPECT_NEAR(math::SignedAngle(math::kForward, bar->transform().forward(), math::kUp), -90, 0.01f);
  graphic->transform().SetLocalEulerAngles(Vec3(0, 30, 0));
  // Unlike SetStartHealth, this leaves hbRotation on, and it clears the turn given to the graphic
  // just above.
  bar->SetStartGreenHealth(80);
  EXPECT_EQ(graphic->transform().localRotation(), math::Identity());
  EXPECT_TRUE(bar->hbRotation);
  EXPECT_FLOAT_EQ(bar->sh, 80);
}

}  // namespace
}  // namespace gw::testing
