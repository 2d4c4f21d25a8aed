/*
 * Counts damage down to a single explosion and deals out the blast. GetDamage receives the damage
 * message and, once health is used up, calls MakeBoo, which marks the barrel as exploded, leaves
 * the physics world, swaps the model for the blast and only then harms what is near. A barrel in
 * range gets the same message and runs its own MakeBoo inside this loop, on its own lists.
 */
#include "combat/ExplosiveBarrel.h"

#include "combat/Blast.h"
#include "combat/CombatMessages.h"
#include "combat/PlayerHealth.h"
#include "platform/core/Engine.h"
#include "platform/core/Entity.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/CapsuleCollider.h"
#include "platform/physics/Collider.h"

namespace gw {

GW_REGISTER(ExplosiveBarrel)

void ExplosiveBarrel::Reflect(TypeBuilder<ExplosiveBarrel>& t) {
  t.Fields<&ExplosiveBarrel::health, &ExplosiveBarrel::damageRadius, &ExplosiveBarrel::minAiDamage,
      &ExplosiveBarrel::maxAiDamage, &ExplosiveBarrel::minPlayerDamage, &ExplosiveBarrel::maxPlayerDamage,
      &ExplosiveBarrel::booParticle, &ExplosiveBarrel::booModel, &ExplosiveBarrel::isBoo>()
      .Methods<&ExplosiveBarrel::GetDamage, &ExplosiveBarrel::MakeBoo>();
}

void ExplosiveBarrel::Awake() {
  blastFound_.reserve(32);
  blastHits_.reserve(32);
}

void ExplosiveBarrel::GetDamage(int d) {
  health = health - d;
  // With health at 10, a hit of 25 leaves -15 and sets the barrel off; isBoo turns away later
  // messages, since health stays below zero.
  if (health <= 0 && !isBoo) MakeBoo();
}

void ExplosiveBarrel::MakeBoo() {
  isBoo = true;
  // Out of the world first, so that neither this blast nor a chained one finds this barrel.
  if (BoxCollider* box = GetComponent<BoxCollider>()) box->SetEnabled(false);
  if (CapsuleCollider* capsule = GetComponent<CapsuleCollider>()) capsule->SetEnabled(false);
  if (Entity* model = booModel.get()) model->SetActive(false);
  if (Entity* boom = booParticle.get()) boom->SetActive(true);
  const Vec3 centre = transform().position();
  // The search reaches a fixed 10 m, while damageRadius only shapes the fall-off of the values
  // below.
  combat::CollidersInBlast(centre, 10.0f, blastFound_, blastHits_);
  for (const Ref<Collider>& ref : blastHits_) {
    Collider* c = ref.get();
    if (!c) continue;  // gone with a barrel that went up earlier in this loop
    Entity& e = c->entity();
    const float d = combat::BlastDistance(*c, centre);
    if (e.CompareTag("Player")) {
      if (PlayerHealth* car = PlayerHealth::instance())
        car->ApplyDamage(combat::BlastValue(maxPlayerDamage, minPlayerDamage, d, damageRadius));
    } else if (e.CompareTag("Enemy") || e.CompareTag("Bochka")) {
      e.SendMessage(combat::GetDamage(), combat::BlastValue(maxAiDamage, minAiDamage, d, damageRadius),
                    SendMessageOptions::DontRequireReceiver);
    }
  }
  gw::Destroy(&entity(), 3.0f);
}

}  // namespace gw
