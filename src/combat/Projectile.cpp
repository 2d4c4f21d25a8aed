/*
 * Turns a bullet's first collision into damage and an impact effect, then removes the bullet.
 * OnCollisionEnter picks the path by makeHit: MakeHit deals a fixed value to the one thing
 * touched, and MakeBoo goes through the colliders within damageRadius. Enemies and barrels are
 * hurt by message, the car through PlayerHealth directly.
 */
#include "combat/Projectile.h"

#include <cstdio>
#include "combat/Blast.h"
#include "combat/CombatMessages.h"
#include "combat/PlayerHealth.h"
#include "platform/core/Engine.h"
#include "platform/core/Entity.h"
#include "platform/core/Log.h"
#include "platform/physics/Collision.h"
#include "platform/physics/Collider.h"

namespace gw {

GW_REGISTER(Projectile)

void Projectile::Reflect(TypeBuilder<Projectile>& t) {
  t.Fields<&Projectile::makeHit, &Projectile::fxTemplate, &Projectile::fxMetalTemplate, &Projectile::damageRadius,
      &Projectile::minAiDamage, &Projectile::maxAiDamage, &Projectile::minPlayerDamage,
      &Projectile::maxPlayerDamage>()
      .Methods<&Projectile::MakeBoo>();
}

void Projectile::OnCollisionEnter(const Collision& collision) {
  // A bullet that touches two things in one step is already on its way out after the first:
  // it hits or explodes once.
  if (entity().destroyRequested()) return;
  if (makeHit) {
    MakeHit(collision);
  } else {
    if (Entity* fx = fxTemplate.get()) Instantiate(*fx, transform().position(), transform().rotation());
    MakeBoo();
  }
  gw::Destroy(&entity());
}

void Projectile::MakeHit(const Collision& a) {
  Ref<Entity> target = a.entity;
  // A direct hit ignores distance and uses the middle of the range: 25 and 125 give 75, with any
  // half dropped by the integer division.
  const int value = (minAiDamage + maxAiDamage) / 2;
  const Vec3 at = transform().position();
  if (target->CompareTag("Enemy")) {
    target->SendMessage(combat::GetDamage(), value, SendMessageOptions::DontRequireReceiver);
    if (Entity* fx = fxTemplate.get()) Instantiate(*fx, at, transform().rotation());
    return;
  }
  if (target->CompareTag("Bochka")) target->SendMessage(combat::GetDamage(), value, SendMessageOptions::DontRequireReceiver);
  // Everything but an enemy ends here, barrels included. The car gets this effect too, but no
  // damage from a direct hit.
  if (Entity* fx = fxMetalTemplate.get()) Instantiate(*fx, at, math::Euler(transform().eulerAngles() + Vec3(0, 90, 0)));
}

void Projectile::MakeBoo() {
  const Vec3 centre = transform().position();
  // The blast list holds handles rather than raw pointers because a message sent in this loop can
  // remove colliders that come later in it.
  for (const Ref<Collider>& ref : combat::CollidersInBlast(centre, damageRadius)) {
    Collider* c = ref.get();
    if (!c) continue;  // gone with a barrel that went up earlier in this loop
    Entity& e = c->entity();
    const float d = combat::BlastDistance(*c, centre);
    if (e.CompareTag("Player")) {
      // The unrounded value is kept for the log line; the damage itself drops the fraction, so
      // 57.8 hurts as 57.
      const float exact = combat::BlastValueExact(maxPlayerDamage, minPlayerDamage, d, damageRadius);
      if (PlayerHealth* car = PlayerHealth::instance()) car->ApplyDamage(static_cast<int>(exact));
      char line[64];
      std::snprintf(line, sizeof line, "%.7g", static_cast<double>(exact));
      Log::Info(e.name + line, &entity());
    } else if (e.CompareTag("Enemy")) {
      const int damage = combat::BlastValue(maxAiDamage, minAiDamage, d, damageRadius);
      e.SendMessage(combat::GetDamage(), damage, SendMessageOptions::DontRequireReceiver);
      Log::Info(e.name + std::to_string(damage), &entity());
    } else if (e.CompareTag("Bochka")) {
      // Barrels take the full maxAiDamage at any distance within the blast, unlike enemies, whose
      // share falls off.
      e.SendMessage(combat::GetDamage(), maxAiDamage, SendMessageOptions::DontRequireReceiver);
    }
  }
}

}  // namespace gw
