#pragma once
// A gun on a stand with its effects and the pools of its impact effects: the muzzle stands 5 m
// ahead of the gun, so that the fixed shoot point (5 m behind the muzzle) is the gun itself.
#include "CombatRig.h"
#include "combat/Weapon.h"
#include "combat/WeaponEffects.h"
#include "platform/audio/AudioSource.h"
#include "platform/data/SceneLoader.h"
#include "pools/PoolsManager.h"
#include "vehicle/SharedHoldButtonAxis.h"

namespace gw::testing {

class WeaponRig : public CombatRig {
 protected:
  void SetUp() override {
    CombatRig::SetUp();
    for (WeaponBalance* b : {&balance->weaponBalanceMachinegun, &balance->weaponBalanceRocketLauncher,
                             &balance->weaponBalanceFiregun, &balance->weaponBalanceShotgun,
                             &balance->weaponBalanceCarabin}) {
      b->weaponDamage = 20;
      b->weaponStartBullets = 200;
    }
    metal = Effect("Metal");
    flesh = Effect("Flesh");
    carAi = world.engine().assets().FindTemplate("ImpactMetal10");
    pools = world.CreateEntity("Pools")->AddComponent<PoolsManager>();
    for (Entity* t : {metal, flesh, carAi}) {
      Pool p(t);
      p.size = 40;
      pools->pools.push_back(p);
    }
  }
  Entity* Effect(const std::string& name) {
    return SceneLoader::LoadTemplateText(world.scene(), R"({"name": ")" + name + R"(", "active": true,
        "components": [{"type": "DespawnIn", "time": 5},
                       {"type": "AudioSource", "clip": "bullet_impact_1"}]})", name + ".json");
  }
  // A gun of `type` at `at`, looking along +z, set up like the scene sets one.
  Weapon* Gun(WeaponType type, Vec3 at = Vec3(0, 1.5f, 0), const std::string& name = "Gun") {
    Entity* g = world.CreateEntity(name);
    g->SetActive(false);
    g->transform().SetPosition(at);
    Entity* muzzle = world.CreateEntity("Muzzle", &g->transform());
    muzzle->transform().SetLocalPosition(Vec3(0, 0, 5));
    AudioSource* source = g->AddComponent<AudioSource>();
    source->playOnAwake = false;
    WeaponEffects* fx = g->AddComponent<WeaponEffects>();
    fx->fxSound = Clip("shot", 0.1f);
    Weapon* w = g->AddComponent<Weapon>();
    w->weaponType = type;
    w->shootPoint = &muzzle->transform();
    w->metalHit = metal;
    w->particleHit = flesh;
    g->SetActive(true);
    return w;
  }
  // Holds the fire button for `seconds`, counting the rounds each frame takes.
  int Hold(Weapon* w, double seconds) {
    const int before = w->bullets;
    SharedHoldButtonAxis::pressing = true;
    world.RunSeconds(seconds);
    SharedHoldButtonAxis::pressing = false;
    return before - w->bullets;
  }
  int Handed(const Entity* templ) { return (*pools)[templ->name]->spawnedCount(); }

  Entity* metal = nullptr;
  Entity* flesh = nullptr;
  Entity* carAi = nullptr;
  PoolsManager* pools = nullptr;
};

}  // namespace gw::testing
