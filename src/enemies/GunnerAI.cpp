#include "enemies/GunnerAI.h"

#include <string>

#include "combat/CarCollision.h"
#include "combat/PlayerHealth.h"
#include "enemies/AILife.h"
#include "enemies/GunnerAISounds.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/core/Random.h"
#include "platform/render/MeshRenderer.h"
#include "pools/PoolsManager.h"

namespace gw {

GW_REGISTER(GunnerAI)

namespace {
const MessageId kApplyDamage("ApplyDamage");
constexpr Vec3 kChest{0, 1, 0};  // aim and fire at the target's centre, not its feet

// The shortest rotation that turns `from` onto `to` (impacts stand on the surface they hit).
Quat FromToRotation(Vec3 from, Vec3 to) {
  from = glm::normalize(from);
  to = glm::normalize(to);
  float d = glm::dot(from, to);
  if (d < -0.9999f) {  // opposite: any axis across `from` will do
    Vec3 axis = glm::cross(math::kRight, from);
    if (glm::length(axis) < 1e-4f) axis = glm::cross(math::kForward, from);
    return math::AngleAxis(180.0f, axis);
  }
  Vec3 c = glm::cross(from, to);
  return glm::normalize(Quat(1.0f + d, c.x, c.y, c.z));
}
}  // namespace

void GunnerAI::Reflect(TypeBuilder<GunnerAI>& t) {
  t.Fields<&GunnerAI::aiDamage, &GunnerAI::aiHealth, &GunnerAI::aiRenderer, &GunnerAI::aiScores,
      &GunnerAI::aiSounds, &GunnerAI::aiSpeed, &GunnerAI::aiTarget, &GunnerAI::aiTransform,
      &GunnerAI::anim, &GunnerAI::animTransform, &GunnerAI::attackEffectTransform,
      &GunnerAI::attacking, &GunnerAI::attackRange, &GunnerAI::canAttack,
      &GunnerAI::collisionDamage, &GunnerAI::collisionDamageScript, &GunnerAI::distance,
      &GunnerAI::getDamage, &GunnerAI::lMask, &GunnerAI::navAgent, &GunnerAI::playerDetect,
      &GunnerAI::rb, &GunnerAI::setAnim, &GunnerAI::setAnimation, &GunnerAI::setSpeed,
      &GunnerAI::startDestroy, &GunnerAI::targetTransform, &GunnerAI::tochnost,
      &GunnerAI::firstStart, &GunnerAI::_aiHealth>()
      .Methods<&GunnerAI::GetDamage, &GunnerAI::GetCollisinDamage, &GunnerAI::StartCollisionDamage,
          &GunnerAI::AiMove, &GunnerAI::SetAI, &GunnerAI::SetAnim, &GunnerAI::FixAnimR,
          &GunnerAI::SetSpeed, &GunnerAI::SetAnimation, &GunnerAI::DestroyAI,
          &GunnerAI::StartDestroy>();
}

void GunnerAI::OnEnable() {
  CancelInvoke();
  if (firstStart) {
    _aiHealth = aiHealth;
    OneTimeSetUp();
    SetAI();
    SetAnim();
    SetSpeed(aiSpeed);
    if (Transform* muzzle = attackEffectTransform.get())
      if (auto* marker = muzzle->entity().GetComponent<MeshRenderer>()) marker->SetEnabled(false);
    FixAnimR();
    firstStart = false;
    return;
  }
  ailife::ClearLife(*this);
  ailife::WakeBody(*this);
  SetAI();
  if (NavMeshAgent* agent = navAgent.get()) agent->SetEnabled(true);
  entity().SetLayer(ailife::kAliveLayer);
  aiHealth = _aiHealth;
  setAnimation = -1;
  if (!aiTarget || !aiTarget->activeInHierarchy())
    if (PlayerHealth* car = PlayerHealth::instance()) SetTarget(&car->entity());
  SetSpeed(aiSpeed);
  SetAnimation(ailife::kWalk);
  AiMove();
}

// Parked by the pool: nothing booked for the old life may run into the next one.
void GunnerAI::OnDisable() { CancelInvoke(); }

void GunnerAI::OneTimeSetUp() {
  anim = GetComponentInChildren<Animator>(true);
  if (Animator* a = anim.get()) a->SetEnabled(false);
  aiTransform = &transform();
  aiSounds = GetComponent<GunnerAISounds>();
  navAgent = GetComponent<NavMeshAgent>();
  if (Animator* a = anim.get()) animTransform = &a->transform();
  collisionDamageScript = FindObjectOfType<CarCollision>();
  if (!aiTarget)
    if (PlayerHealth* car = PlayerHealth::instance()) SetTarget(&car->entity());
}

void GunnerAI::SetAI() {
  ailife::GiveBody(*this);
  SetSpeed(aiSpeed);
  if (GunnerAISounds* s = aiSounds.get()) s->DetectSound();
  playerDetect = true;
  // At a later activation health is still the last life's here, so this step does nothing and
  // the activation's own step starts the cycle.
  AiMove();
}

void GunnerAI::SetAnim() {
  if (setAnim) return;
  if (Animator* a = anim.get()) a->SetEnabled(true);
  SetAnimation(ailife::kStand);
  setAnim = true;
}

// The aim turns this wrapper while the animator poses the model inside it; turning the model
// itself would fight the clips.
void GunnerAI::FixAnimR() {
  Transform* model = animTransform.get();
  if (!model) return;
  Entity* wrapper = scene().CreateEntity("fixedModel");
  wrapper->transform().SetPositionAndRotation(model->position(), model->rotation());
  wrapper->transform().SetParent(model->parent(), true);
  model->SetParent(&wrapper->transform(), true);
  animTransform = &wrapper->transform();
}

void GunnerAI::AiMove() {
  if (!ailife::CanMove(*this) || !targetTransform) return;
  ailife::MoveStep(*this, targetTransform->position());
}

bool GunnerAI::LineOfFire() {
  return Physics::Linecast(transform().position(), targetTransform->position() + kChest, hit, lMask);
}

void GunnerAI::Update() {
  if (!targetTransform) return;
  distance = glm::distance(transform().position(), targetTransform->position());
  if (distance <= attackRange) {
    // Nothing on the line keeps the last judgement: the cast only ever sees colliders.
    if (LineOfFire()) canAttack = hit.entity()->CompareTag("Player");
  } else {
    canAttack = false;
  }
}

void GunnerAI::FixedUpdate() {
  if (playerDetect && !getDamage && !attacking) {
    SetSpeed(aiSpeed);
    SetAnimation(ailife::kWalk);
  }
  if (Transform* wrapper = animTransform.get(); wrapper && targetTransform) {
    Vec3 aim = targetTransform->position() + kChest - transform().position();
    if (glm::length(aim) > 1e-4f) wrapper->SetRotation(math::LookRotation(aim));
  }
  if (canAttack) {
    SetSpeed(0);
    if (!getDamage) AIAttack();
    return;
  }
  SetSpeed(aiSpeed);  // also ends the halved speed of a hit reaction
}

void GunnerAI::AIAttack() {
  if (startDestroy || attacking) return;
  attacking = true;
  SetAnimation(ailife::kAttack);
  if (GunnerAISounds* s = aiSounds.get()) s->AttackSound();
}

void GunnerAI::AAttack() {
  if (startDestroy) return;
  if (Transform* muzzle = attackEffectTransform.get())
    PoolsManager::Spawn("PistolMuzzleFire", muzzle->position(), muzzle->rotation());
  // A draw above `tochnost` misses without a cast: 70 gives 71 hits in 100.
  if (Random::Range(0, 100) <= tochnost && targetTransform && LineOfFire() && !getDamage) {
    PoolsManager::Spawn("ImpactMetalH", hit.point + hit.normal * 0.001f, FromToRotation(math::kUp, hit.normal));
    if (Entity* target = aiTarget.get()) target->SendMessage(kApplyDamage, aiDamage);
    Log::Info(std::to_string(aiDamage), &entity());
  }
  getDamage = false;
  attacking = false;
}

void GunnerAI::ADamage() {
  SetSpeed(aiSpeed);
  getDamage = false;
}

// Unlike the melee enemy, a gunner takes hits before set-up and after death alike: a hit on a
// dead gunner only lowers its health further.
void GunnerAI::GetDamage(int damage) { ailife::TakeHit(*this, damage); }

void GunnerAI::GetCollisinDamage(bool stay) {
  if (startDestroy) return;  // the contact flag is not even updated once dying
  collisionDamage = stay;
  if (aiHealth <= 0 || !stay) return;
  int ram = ailife::CollisionDamage(collisionDamageScript.get());
  if (ram > 0) GetDamage(ram * 2);
  if (aiHealth > 0) Invoke("StartCollisionDamage", 0.15f);
}

void GunnerAI::StartCollisionDamage() {
  if (startDestroy || !collisionDamage) return;
  aiHealth -= ailife::CollisionDamage(collisionDamageScript.get());
  if (aiHealth > 0) {
    Invoke("StartCollisionDamage", 0.15f);
    return;
  }
  StartRoutine("StartDestroy");
}

Routine GunnerAI::StartDestroy() {
  ailife::BeginDeath(*this);
  if (GunnerAISounds* s = aiSounds.get()) s->DieSound();
  co_await WaitSeconds{2.5f};
  ailife::DropBody(*this);
  DestroyAI();
}

void GunnerAI::DestroyAI() { ailife::DestroyAI(*this); }

void GunnerAI::SetSpeed(float f) { ailife::SetSpeed(*this, f, false); }

void GunnerAI::SetAnimation(int f) { ailife::SetAnimation(*this, f); }

void GunnerAI::SetTarget(Entity* a) {
  aiTarget = a;
  targetTransform = a ? &a->transform() : nullptr;
}

}  // namespace gw
