#pragma once
// The gun mounted on the player car. This file holds its data; the firing behaviour is added
// with the weapons work.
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

  static void Reflect(TypeBuilder<Weapon>& t);
};

}  // namespace gw
