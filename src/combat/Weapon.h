#pragma once
// The gun mounted on the player car. While the shared fire button is held and rounds last it
// fires one shot per cycle of fireSpeed seconds: hitscan sphere casts (machine gun, carbine),
// seven pellets (shotgun), a rocket pushed by a force, or three short-lived flame bullets.
// Hits reach enemies and barrels as "GetDamage"; impact effects come from the pools.
#include <memory>

#include "combat/WeaponType.h"
#include "platform/core/Component.h"
#include "platform/core/Object.h"
#include "platform/physics/Physics.h"

namespace gw {

class WeaponEffects;

class Weapon : public Component {
  GW_COMPONENT(Weapon, Component)

  bool attackButton = false;   // fire button held; copied each frame from the shared hold button
  bool automat = false;        // continuous muzzle effect (set per type when enabled)
  float bulletAim = 1;         // sphere-cast radius of hitscan bullets, metres
  float bulletForce = 1000;    // force on physical bullets
  Ref<Entity> bulletTemplate;  // template of physical and flame bullets
  int bullets = 500;           // ammunition left
  int damage = 20;             // damage per hit
  float fireSpeed = 0.16f;     // seconds between shots
  bool fxEnable = false;       // the continuous muzzle effect is running
  RaycastHit hit;              // last sphere-cast result
  Ref<Entity> metalHit;        // impact effect on scenery
  Ref<Entity> particleHit;     // impact effect on enemies
  Ref<Entity> particleImpact;  // impact effect on "CarAI" enemies
  Ref<Transform> shootPoint;   // the muzzle
  Ref<Transform> fixedShootPoint;  // child of the muzzle 5 m behind it; origin of every bullet
  int startBullets = 0;        // ammunition at set-up
  bool startShoot = false;     // a firing cycle is running
  static constexpr float tochnost = 0.03f;  // spread factor of hitscan bullets
  bool unlimW = false;         // each shot adds a round instead of taking one
  Ref<WeaponEffects> weaponFX;  // effects on the same entity
  WeaponType weaponType = WeaponType::machinegun;
  int wfx = 0;                 // effect kind passed to the effects
  float xRange = 0;            // horizontal spread of the last bullet
  float yRange = 0;            // vertical spread of the last bullet

  void OnEnable() override;
  void Start() override;
  void Update() override;
  void OnDisable() override;

  void Shoot();
  Routine StartShoot();
  void CreateRaycastBullet();
  void CreateShotgunBullet();
  void CreatePhysicBullet();
  void CreateFireBullet();
  // a: percent of the starting rounds for every live weapon; 101 refills them to it.
  void AddAmmo(int a);

  static void Reflect(TypeBuilder<Weapon>& t);

 private:
  // One sphere cast along the spread (xRange, yRange); what it hit is in `hit`.
  bool Cast();
  // An impact effect from the pools at the hit point, its up axis along the surface normal.
  void SpawnImpact(const Ref<Entity>& effect) const;
  void SpawnEnemyImpact(const Entity& enemy) const;
  // A clone of bulletTemplate at the fixed shoot point, pushed along its forward axis.
  Entity* LaunchBullet();
};

}  // namespace gw
