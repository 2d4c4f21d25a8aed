/*
 * Fires the car's gun while the shared button is held. OnEnable prepares the shoot point and takes
 * rounds and damage by weapon type; Start then fixes the base amount for refills. Each frame
 * Update calls Shoot, which starts one StartShoot cycle at a time: it counts the round, fires by
 * type and waits out fireSpeed. Ray weapons go through Cast, whose result stays in the shared hit
 * until the next cast, while the others launch copies of bulletTemplate.
 */
#include "combat/Weapon.h"

#include <cmath>

#include "combat/CombatMessages.h"
#include "combat/Projectile.h"
#include "combat/WeaponEffects.h"
#include "platform/core/Engine.h"
#include "platform/core/Entity.h"
#include "platform/core/Log.h"
#include "platform/data/Assets.h"
#include "platform/data/SceneLoader.h"
#include "platform/physics/Rigidbody.h"
#include "pools/PoolsManager.h"
#include "session/CarUpgrades.h"
#include "session/GameBalance.h"
#include "session/GuiManager.h"
#include "session/PlayerData.h"
#include "vehicle/SharedHoldButtonAxis.h"

namespace gw {

GW_REGISTER(Weapon)

namespace {
// The turn that brings the up axis onto `normal` (impacts stand on the surface they hit).
Quat UpAlong(Vec3 normal) {
  const float d = glm::dot(math::kUp, normal);
  // Straight down leaves no usable axis, as the cross product shrinks to zero, so a half turn
  // about the right axis stands in.
  if (d < -0.9999f) return math::AngleAxis(180.0f, math::kRight);
  const Vec3 axis = glm::cross(math::kUp, normal);
  // The quaternion (1 + d, axis) normalises to the turn between the two directions. For an upright
  // wall d is 0 and the axis has length 1, which gives 90 degrees.
  return glm::normalize(Quat(1.0f + d, axis.x, axis.y, axis.z));
}
}  // namespace

void Weapon::Reflect(TypeBuilder<Weapon>& t) {
  t.Fields<&Weapon::attackButton, &Weapon::automat, &Weapon::bulletAim, &Weapon::bulletForce,
      &Weapon::bulletTemplate, &Weapon::bullets, &Weapon::damage, &Weapon::fireSpeed,
      &Weapon::fxEnable, &Weapon::metalHit, &Weapon::particleHit, &Weapon::particleImpact,
      &Weapon::shootPoint, &Weapon::fixedShootPoint, &Weapon::startBullets, &Weapon::startShoot,
      &Weapon::unlimW, &Weapon::weaponFX, &Weapon::weaponType, &Weapon::wfx, &Weapon::xRange,
      &Weapon::yRange>()
      .Methods<&Weapon::Shoot, &Weapon::StartShoot, &Weapon::CreateRaycastBullet,
          &Weapon::CreateShotgunBullet, &Weapon::CreatePhysicBullet, &Weapon::CreateFireBullet,
          &Weapon::AddAmmo>();
}

void Weapon::OnEnable() {
  Transform* muzzle = shootPoint.get();
  if (!muzzle) {
    Log::Error("Weapon: shootPoint is not set", &entity());
    return;
  }
  Entity* fixed = scene().CreateEntity("fixedShootPoint", muzzle);
  // Shots start 5 units behind the muzzle, so a target pressed against it is still in front of the
  // cast. As a child of the muzzle the point also follows its turns.
  fixed->transform().SetLocalPosition(Vec3(0, 0, -5));
  fixed->transform().SetLocalRotation(math::Identity());
  fixedShootPoint = &fixed->transform();

  weaponFX = GetComponent<WeaponEffects>();

  Assets& assets = Engine::Get().assets();
  try {
    particleImpact = assets.FindTemplate("ImpactMetal10");
  } catch (const DataError& e) {
    // A missing template costs only this effect; the rest of the setup still runs.
    Log::Error(std::string("Weapon: ") + e.what(), &entity());
  }

  GameBalance* balance = FindObjectOfType<GameBalance>();
  if (!balance) {
    Log::Error("Weapon: no live GameBalance", &entity());
    return;
  }
  const WeaponBalance* entry = nullptr;
  switch (weaponType) {
    case WeaponType::machinegun:
      entry = &balance->weaponBalanceMachinegun;
      automat = true;
      wfx = 0;
      break;
    case WeaponType::rocketLauncher:
      entry = &balance->weaponBalanceRocketLauncher;
      automat = false;
      wfx = 1;
      break;
    case WeaponType::firegun:
      entry = &balance->weaponBalanceFiregun;
      automat = true;
      wfx = 2;
      bulletForce = 1200;
      break;
    case WeaponType::shotgun:
      entry = &balance->weaponBalanceShotgun;
      automat = false;
      wfx = 3;
      bulletAim = bulletAim / 2;  // at every enabling, as the balance of the shotgun expects
      break;
    case WeaponType::carabin:
      entry = &balance->weaponBalanceCarabin;
      automat = false;
      wfx = 3;
      if (Entity* templ = bulletTemplate.get()) {
        if (Projectile* p = templ->GetComponent<Projectile>()) {
          // A ray weapon never launches the template, so its impact effects are copied from it
          // here.
          metalHit = p->fxMetalTemplate;
          particleHit = p->fxTemplate;
        }
      }
      break;
  }
  // A type outside the enumeration keeps the scene's rounds and damage.
  if (!entry) return;
  bullets = entry->weaponStartBullets;
  damage = entry->weaponDamage;
}

void Weapon::Start() {
  // A gun on a test stand has no car loadout to mirror it.
  if (CarUpgrades* loadout = FindObjectOfType<CarUpgrades>()) loadout->UpgradeAmunition();
  // Read after the loadout call, so that any change it makes to the rounds is part of the base
  // that AddAmmo works from.
  startBullets = bullets;
  if (GuiManager* gui = GuiManager::Live(*this)) gui->SetBullets(bullets);
  // The effects' registry is found, or made, now rather than by the first shot, so that a level
  // without pools of its own makes it while it loads and not in the middle of play.
  PoolsManager::Instance();
}

void Weapon::Update() {
  attackButton = SharedHoldButtonAxis::pressing;
  Shoot();
}

void Weapon::Shoot() {
  WeaponEffects* fx = weaponFX.get();
  if (attackButton && bullets >= 1) {
    // An automatic gun switches its effect on once per burst, and fxEnable remembers to switch it
    // off on release or when the rounds run out. The other guns trigger theirs for each shot,
    // below.
    if (!fxEnable && automat) {
      if (fx) fx->EnableFX(wfx);
      fxEnable = true;
    }
    // One cycle at a time: a held button fires again only after the last cycle has finished
    // waiting.
    if (startShoot) return;
    if (!automat && fx) fx->EnableFX(wfx);
    StartRoutine(StartShoot());  // the routine registered as "StartShoot", without a lookup per shot
    return;
  }
  if (fxEnable) {
    if (fx) fx->DisableFX(wfx);
    fxEnable = false;
  }
}

Routine Weapon::StartShoot() {
  startShoot = true;
  // Unlimited rounds still move the counter, upwards, so the check for at least one round in Shoot
  // keeps passing.
  if (unlimW)
    ++bullets;
  else
    --bullets;
  if (GuiManager* gui = GuiManager::Live(*this)) gui->SetBullets(bullets);
  switch (weaponType) {
    case WeaponType::machinegun:
    case WeaponType::carabin:
      CreateRaycastBullet();
      break;
    case WeaponType::rocketLauncher:
      CreatePhysicBullet();
      break;
    case WeaponType::firegun:
      CreateFireBullet();
      break;
    case WeaponType::shotgun:
      CreateShotgunBullet();
      break;
  }
  // fireSpeed is a pause in seconds, so a smaller value fires faster.
  co_await WaitSeconds{fireSpeed};
  startShoot = false;
}

bool Weapon::Cast() {
  Transform* from = fixedShootPoint.get();
  if (!from) return false;
  // xRange and yRange are sideways offsets per unit forward: 0.03 drifts 1.5 units over a distance
  // of 50. The callers must set both before each cast.
  Vec3 direction = from->TransformDirection(Vec3(xRange, yRange, 1));
  return Physics::SphereCast(from->position(), bulletAim, direction, hit, 50.0f);
}

void Weapon::SpawnImpact(const Ref<Entity>& effect) const {
  // Lifted by a thousandth of a unit so that the effect does not lie exactly in the surface.
  PoolsManager::Spawn(effect.get(), hit.point + hit.normal * 0.001f, UpAlong(hit.normal));
}

void Weapon::SpawnEnemyImpact(const Entity& enemy) const {
  SpawnImpact(enemy.name.find("CarAI") != std::string::npos ? particleImpact : particleHit);
}

void Weapon::CreateRaycastBullet() {
  xRange = Random::Range(-tochnost, tochnost);
  // The vertical spread is a third of the horizontal one.
  yRange = Random::Range(-tochnost / 3, tochnost / 3);
  if (!Cast()) return;
  Entity& target = *hit.entity();
  const bool enemy = target.CompareTag("Enemy");
  const bool barrel = target.CompareTag("Bochka");
  // The car gets no impact effect and no damage from its own shots, and barrels get damage without
  // an effect.
  if (!enemy && !barrel && !target.CompareTag("Player")) SpawnImpact(metalHit);
  if (enemy) {
    target.SendMessage(combat::GetDamage(), damage, SendMessageOptions::DontRequireReceiver);
    // The message may have ended the enemy; its name is read through the hit's handle again.
    if (Entity* still = hit.entity()) SpawnEnemyImpact(*still);
  }
  if (barrel) target.SendMessage(combat::GetDamage(), damage, SendMessageOptions::DontRequireReceiver);
}

void Weapon::CreateShotgunBullet() {
  // Seven pellets cost a single round, since StartShoot has already counted it. Each carries the
  // full damage, so one target can take up to seven times that value.
  for (int pellet = 0; pellet < 7; ++pellet) {
    // The fan is wide and flat: with tochnost at 0.03 it spans 0.3 to either side but only 0.002
    // up and down.
    xRange = Random::Range(-10 * tochnost, 10 * tochnost);
    yRange = Random::Range(-tochnost / 15, tochnost / 15);
    if (!Cast()) continue;
    Entity& target = *hit.entity();
    const bool enemy = target.CompareTag("Enemy");
    if (!enemy && !target.CompareTag("Player")) SpawnImpact(metalHit);
    if (enemy) {
      target.SendMessage(combat::GetDamage(), damage, SendMessageOptions::DontRequireReceiver);
      if (Entity* still = hit.entity()) SpawnEnemyImpact(*still);
    }
    // Read through the handle again, because the message above may have removed the target.
    if (Entity* still = hit.entity(); still && still->CompareTag("Bochka"))
      still->SendMessage(combat::GetDamage(), damage, SendMessageOptions::DontRequireReceiver);
  }
}

Entity* Weapon::LaunchBullet() {
  Entity* templ = bulletTemplate.get();
  Transform* from = fixedShootPoint.get();
  if (!templ || !from) return nullptr;
  // Takes position and heading from the fixed point, so turning the muzzle beforehand aims the
  // bullet.
  Entity* bullet = Instantiate(*templ, from->position(), from->rotation());
  if (Rigidbody* body = bullet->GetComponent<Rigidbody>()) body->AddForce(from->forward() * bulletForce);
  return bullet;
}

void Weapon::CreatePhysicBullet() { LaunchBullet(); }

void Weapon::CreateFireBullet() {
  Transform* muzzle = shootPoint.get();
  if (!muzzle) return;
  // Three flames leave at -7.5, 0 and 7.5 degrees: the muzzle swings back 15, steps 7.5 before
  // each launch, and the last turn returns it to where it began.
  muzzle->Rotate(math::kUp, -15.0f, Space::Self);
  for (int i = 0; i < 3; ++i) {
    muzzle->Rotate(math::kUp, 7.5f, Space::Self);
    // A flame that touches nothing goes after 0.7 s, which limits its reach.
    if (Entity* flame = LaunchBullet()) gw::Destroy(flame, 0.7f);
  }
  muzzle->Rotate(math::kUp, -7.5f, Space::Self);
}

void Weapon::AddAmmo(int a) {
  const std::vector<Weapon*> weapons = FindObjectsOfType<Weapon>();
  // 101 is a special value that resets the rounds instead of adding to them; other values are a
  // percentage of startBullets.
  if (a == 101) {
    for (Weapon* w : weapons) w->bullets = startBullets;
  } else {
    // With startBullets at 50, a value of 25 makes 12.5 and adds 12. The base is this weapon's
    // own, even for the other guns found.
    const int amount = static_cast<int>(static_cast<float>(startBullets) / 100.0f * static_cast<float>(a));
    for (Weapon* w : weapons) w->bullets += amount;
  }
  if (GuiManager* gui = GuiManager::Live(*this)) gui->SetBullets(bullets);
}

void Weapon::OnDisable() {
  startShoot = false;  // a cycle cut short by the disabling must not block later firing
  const int car = PlayerData::PlayerCCar();
  // The remaining rounds are stored at each disabling, under the car that is current at that
  // moment.
  PlayerData::SaveCBullets(car, PlayerData::GetSelectedCar(car).cu[0], bullets);
}

}  // namespace gw
