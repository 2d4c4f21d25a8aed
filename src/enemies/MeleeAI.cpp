#include "enemies/MeleeAI.h"

#include "combat/CarCollision.h"
#include "combat/PlayerHealth.h"
#include "enemies/AIAnimationRelay.h"
#include "enemies/AILife.h"
#include "enemies/MeleeAISounds.h"
#include "platform/core/Engine.h"

namespace gw {

GW_REGISTER(MeleeAI)

namespace {
const MessageId kApplyDamage("ApplyDamage");
}

void MeleeAI::Reflect(TypeBuilder<MeleeAI>& t) {
  t.Fields<&MeleeAI::aiDamage, &MeleeAI::aiHealth, &MeleeAI::_aiHealth, &MeleeAI::aiRenderer,
      &MeleeAI::aiScores, &MeleeAI::aiSounds, &MeleeAI::aiSpeed, &MeleeAI::aiTarget,
      &MeleeAI::aiTransform, &MeleeAI::anim, &MeleeAI::attacking, &MeleeAI::attackObject,
      &MeleeAI::attackRange, &MeleeAI::canAttack, &MeleeAI::collisionDamage,
      &MeleeAI::collisionDamageScript, &MeleeAI::distance, &MeleeAI::distanceToObstacle,
      &MeleeAI::getDamage, &MeleeAI::navAgent, &MeleeAI::preAttackRange, &MeleeAI::rb,
      &MeleeAI::setAI, &MeleeAI::setAnimation, &MeleeAI::setSpeed, &MeleeAI::startDestroy,
      &MeleeAI::stopDistance, &MeleeAI::targetCollider, &MeleeAI::targetTransform,
      &MeleeAI::firstStart>()
      .Methods<&MeleeAI::GetDamage, &MeleeAI::GetCollisinDamage, &MeleeAI::StartCollisionDamage,
          &MeleeAI::AiMove, &MeleeAI::SetAI, &MeleeAI::SetSpeed, &MeleeAI::SetAnimation,
          &MeleeAI::DestroyAI, &MeleeAI::StartDestroy>();
}

void MeleeAI::OnEnable() {
  CancelInvoke();
  if (firstStart) {
    _aiHealth = aiHealth;
    OneTimeSetUp();
    SetAI();
    firstStart = false;
    return;
  }
  ailife::ClearLife(*this);
  setAI = false;
  ailife::WakeBody(*this);
  SetAI();
  if (NavMeshAgent* agent = navAgent.get()) agent->SetEnabled(true);
  entity().SetLayer(ailife::kAliveLayer);
  setAnimation = -1;
  aiHealth = _aiHealth;
  // A target that died with its scene or was switched off is no target: aim at the car again.
  if (!aiTarget || !aiTarget->activeInHierarchy())
    if (PlayerHealth* car = PlayerHealth::instance()) SetTarget(&car->entity());
  AIFallow();
  AiMove();
}

// Parked by the pool or a despawner: nothing booked for the old life may run into the next one.
void MeleeAI::OnDisable() { CancelInvoke(); }

void MeleeAI::OneTimeSetUp() {
  anim = GetComponentInChildren<Animator>(true);
  if (Animator* a = anim.get()) {
    if (!a->GetComponent<AIAnimationRelay>()) a->entity().AddComponent<AIAnimationRelay>();
    a->SetEnabled(false);
  }
  aiTransform = &transform();
  aiSounds = GetComponent<MeleeAISounds>();
  navAgent = GetComponent<NavMeshAgent>();
  if (!aiTarget)
    if (PlayerHealth* car = PlayerHealth::instance()) SetTarget(&car->entity());
}

void MeleeAI::SetAI() {
  if (setAI) return;
  // `distance` is the last measurement (0 before the first), so a new clone is set up at once
  // while a reused one waits until the car is within 50 m.
  if (distance > 50) {
    Invoke("SetAI", 0.5f);
    return;
  }
  if (Transform* child = transform().Find("attackObject"); child && child->parent() == &transform())
    attackObject = child;
  collisionDamageScript = FindObjectOfType<CarCollision>();
  if (Animator* a = anim.get()) a->SetEnabled(true);
  SetAnimation(ailife::kWalk);
  ailife::GiveBody(*this);
  SetSpeed(aiSpeed);
  AiMove();
  setAI = true;
}

void MeleeAI::AiMove() {
  if (!ailife::CanMove(*this) || !targetTransform) return;
  Vec3 destination = targetTransform->position();
  if (distance < preAttackRange && targetCollider && attackObject)
    destination = targetCollider->ClosestPointOnBounds(attackObject->position());
  ailife::MoveStep(*this, destination);
}

void MeleeAI::Update() {
  Transform* target = targetTransform.get();
  if (!target) return;
  distance = glm::distance(transform().position(), target->position());
  if (!setAI) return;
  if (distance <= preAttackRange && targetCollider && attackObject) {
    Vec3 strike = attackObject->position();
    distanceToObstacle = glm::distance(strike, targetCollider->ClosestPointOnBounds(strike));
    canAttack = distanceToObstacle <= attackRange;
  } else {
    canAttack = false;
  }
}

void MeleeAI::FixedUpdate() {
  if (!setAI) return;
  if (!getDamage && !attacking) AIFallow();
  if (!canAttack) return;
  if (!getDamage) AIAttack();
  // Stopping and walking on are a fifth of a metre apart, so the enemy does not judder at the
  // edge of its stop distance.
  if (distanceToObstacle <= stopDistance)
    SetSpeed(0);
  else if (distanceToObstacle > stopDistance + 0.2f)
    SetSpeed(aiSpeed);
}

void MeleeAI::AIFallow() {
  SetSpeed(aiSpeed);
  SetAnimation(ailife::kWalk);
}

void MeleeAI::AIAttack() {
  if (startDestroy || attacking) return;
  attacking = true;
  SetAnimation(ailife::kAttack);
  if (MeleeAISounds* s = aiSounds.get()) s->AttackSound();
}

void MeleeAI::AAttack() {
  if (startDestroy) return;
  // A target that stepped back more than 0.2 m beyond the reach during the swing is missed; a
  // hit reaction cancels the strike.
  if (distanceToObstacle <= attackRange + 0.2f && !getDamage)
    if (Entity* target = aiTarget.get()) target->SendMessage(kApplyDamage, aiDamage);
  getDamage = false;
  attacking = false;
}

void MeleeAI::ADamage() {
  SetSpeed(aiSpeed);
  getDamage = false;
}

void MeleeAI::GetDamage(int damage) {
  if (startDestroy || !setAI) return;
  ailife::TakeHit(*this, damage);
}

void MeleeAI::GetCollisinDamage(bool stay) {
  collisionDamage = stay;
  if (aiHealth <= 0 || !stay) return;
  int ram = ailife::CollisionDamage(collisionDamageScript.get());
  if (ram > 0) GetDamage(ram * 2);  // the first blow goes through the normal hit handling
  if (aiHealth > 0) Invoke("StartCollisionDamage", 0.15f);
}

void MeleeAI::StartCollisionDamage() {
  if (aiHealth <= 0 || !collisionDamage) return;
  aiHealth -= ailife::CollisionDamage(collisionDamageScript.get());
  if (aiHealth > 0) {
    Invoke("StartCollisionDamage", 0.15f);
    return;
  }
  if (!startDestroy) StartRoutine("StartDestroy");
}

Routine MeleeAI::StartDestroy() {
  ailife::BeginDeath(*this);
  if (MeleeAISounds* s = aiSounds.get()) s->DieSound();
  co_await WaitSeconds{2.5f};
  ailife::DropBody(*this);
  aiRenderer = nullptr;
  if (transform().childCount() > 0) aiRenderer = transform().GetChild(0)->entity().GetComponentInChildren<Renderer>(true);
  DestroyAI();
}

void MeleeAI::DestroyAI() { ailife::DestroyAI(*this); }

void MeleeAI::SetSpeed(float f) { ailife::SetSpeed(*this, f, true); }

void MeleeAI::SetAnimation(int f) { ailife::SetAnimation(*this, f); }

void MeleeAI::SetTarget(Entity* a) {
  aiTarget = a;
  targetTransform = a ? &a->transform() : nullptr;
  targetCollider = a ? a->GetComponent<Collider>() : nullptr;
}

}  // namespace gw
