#pragma once
// The life cycle that the melee enemy and the gunner share, written once over the fields both
// declare under the same names (`aiHealth`, `setAnimation`, `navAgent`, `rb`, ...). Each enemy
// kind keeps its fields in its own declaration order and calls these steps where its algorithm
// has them; the differences between the kinds stay in the kinds.
#include <cmath>

#include "combat/CarCollision.h"
#include "enemies/ArenaSpawner.h"
#include "platform/animation/Animator.h"
#include "platform/audio/AudioSource.h"
#include "platform/core/Entity.h"
#include "platform/nav/NavMeshAgent.h"
#include "platform/physics/CapsuleCollider.h"
#include "platform/physics/Rigidbody.h"
#include "platform/pool/EntityPool.h"
#include "platform/render/Renderer.h"
#include "session/GameManager.h"

namespace gw::ailife {

// Layers of an enemy's body: alive it stands on its own layer; dead it lies on the layer that
// default ray casts skip, so bullets pass through the body.
constexpr int kAliveLayer = 15;
constexpr int kDeadLayer = 2;
constexpr float kBodyMass = 75;

// "a" values of the humanoid controller; 4 is the hit trigger "d".
constexpr int kStand = 1;
constexpr int kWalk = 2;
constexpr int kAttack = 3;
constexpr int kHit = 4;
constexpr int kDead = 5;

// The animator is told only about changes: the physics step asks for the same value every time.
template <class AI>
void SetAnimation(AI& ai, int f) {
  Animator* anim = ai.anim.get();
  if (ai.aiHealth <= 0) {
    if (anim) anim->SetInteger("a", kDead);
    return;
  }
  if (f == ai.setAnimation) return;
  if (anim) {
    if (f == kHit)
      anim->SetTrigger("d");
    else
      anim->SetInteger("a", f);
  }
  ai.setAnimation = f;
}

// The agent's speed changes only by a step of 0.1 m/s or more (`inclusive`, the melee enemy) or
// by more than 0.1 (the gunner).
template <class AI>
void SetSpeed(AI& ai, float f, bool inclusive) {
  float step = std::fabs(f - ai.setSpeed);
  if (inclusive ? step < 0.1f : step <= 0.1f) return;
  if (NavMeshAgent* agent = ai.navAgent.get()) agent->speed = f;
  ai.setSpeed = f;
}

// A living enemy parked and woken by a despawner keeps the body it had; a dead one lost it.
template <class AI>
void GiveBody(AI& ai) {
  Rigidbody* body = ai.template GetComponent<Rigidbody>();
  if (!body || body->destroyRequested()) body = ai.entity().template AddComponent<Rigidbody>();
  body->freezeRotation = true;
  body->mass = kBodyMass;
  ai.rb = body;
}

// The 0.1 s move cycle has ended for good once the enemy is dead or has lost its body.
template <class AI>
bool CanMove(const AI& ai) {
  const Rigidbody* body = ai.rb.get();
  return ai.aiHealth > 0 && body && !body->destroyRequested();
}

// One move step toward `destination`: the body is held still (the agent walks it), then the
// next step is booked.
template <class AI>
void MoveStep(AI& ai, Vec3 destination) {
  Rigidbody* body = ai.rb.get();
  if (body->velocity() != Vec3(0)) body->SetVelocity(Vec3(0));
  if (NavMeshAgent* agent = ai.navAgent.get()) agent->SetDestination(destination);
  ai.Invoke("AiMove", 0.1f);
}

// A hit's effect on health, once the kind has decided that it counts.
template <class AI>
void TakeHit(AI& ai, int damage) {
  ai.aiHealth -= damage;
  if (ai.aiHealth > 0) {
    ai.SetSpeed(ai.aiSpeed * 0.5f);
    if (!ai.getDamage) ai.SetAnimation(kHit);  // a hit during a running reaction does not restart it
    ai.getDamage = true;
    ai.onHit.Invoke();
    return;
  }
  if (!ai.startDestroy) ai.StartRoutine("StartDestroy");
}

// The flags of a life, cleared when a parked enemy comes back.
template <class AI>
void ClearLife(AI& ai) {
  ai.startDestroy = false;
  ai.getDamage = false;
  ai.attacking = false;
  ai.canAttack = false;
}

// What the body needs at every later activation: a collider again, an agent again, the living
// layer. A body left over from a life cut short by the pool is taken as the enemy's own and
// stilled, so the new life never pushes off with the old one's velocity.
template <class AI>
void WakeBody(AI& ai) {
  if (auto* capsule = ai.template GetComponent<CapsuleCollider>()) capsule->SetEnabled(true);
  if (Rigidbody* body = ai.template GetComponent<Rigidbody>(); body && !body->destroyRequested()) {
    body->SetVelocity(Vec3(0));
    ai.rb = body;
  } else {
    ai.rb = nullptr;
  }
}

// The first steps of dying, which both kinds take in this order.
template <class AI>
void BeginDeath(AI& ai) {
  ai.startDestroy = true;
  --ArenaSpawner::aiC;
  ai.entity().SetLayer(kDeadLayer);
  if (GameManager* gm = GameManager::myGameManager.get()) gm->AddScores(ai.aiScores);
  if (NavMeshAgent* agent = ai.navAgent.get()) agent->SetEnabled(false);
  ai.onDie.Invoke();
  ai.SetAnimation(kDead);
}

// Once the death has played out, the body stops being a physical thing and falls silent.
template <class AI>
void DropBody(AI& ai) {
  if (Rigidbody* body = ai.rb.get()) ai.scene().Destroy(body);
  ai.rb = nullptr;
  if (auto* capsule = ai.template GetComponent<CapsuleCollider>()) capsule->SetEnabled(false);
  if (auto* source = ai.template GetComponent<AudioSource>()) source->Stop();
}

// The body goes back to the pool only once no camera sees it; otherwise it asks again in 1 s.
template <class AI>
void DestroyAI(AI& ai) {
  const Renderer* body = ai.aiRenderer.get();
  if (body && body->isVisible()) {
    ai.Invoke("DestroyAI", 1.0f);
    return;
  }
  EntityPool::Despawn(&ai.entity(), 0.0f);
}

// The car's ramming damage at its present speed, none while the car's script is gone (a
// parked enemy may outlive the car it was rammed by).
int CollisionDamage(CarCollision* car);

}  // namespace gw::ailife
