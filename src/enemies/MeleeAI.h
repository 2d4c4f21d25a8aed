#pragma once
// The enemy that runs up to the car over the navigation mesh and strikes it at close range.
// Spawned and reused through the entity pool: every activation starts a fresh life.
#include "enemies/AIBase.h"
#include "platform/core/Object.h"

namespace gw {

class Animator;
class CarCollision;
class Collider;
class MeleeAISounds;
class NavMeshAgent;
class Renderer;
class Rigidbody;

class MeleeAI : public AIBase {
  GW_COMPONENT(MeleeAI, AIBase)

  int aiDamage = 25;                 // sent with each strike that lands (scene 1..100)
  int aiHealth = 100;                // current health (scene 10..3000)
  int _aiHealth = 100;               // starting health, captured at the first activation
  Ref<Renderer> aiRenderer;          // taken at death, to wait until the body is off-screen
  int aiScores = 1;                  // points for the kill
  Ref<MeleeAISounds> aiSounds;       // the sound component on the root
  float aiSpeed = 2.5f;              // walking speed, m/s (scene 0.5..10)
  Ref<Entity> aiTarget;              // the attack target; the player car unless the scene says
  Ref<Transform> aiTransform;        // the root's transform
  Ref<Animator> anim;                // first animator in the subtree
  bool attacking = false;            // an attack started and its strike has not landed yet
  Ref<Transform> attackObject;       // the striking point: the direct child "attackObject"
  float attackRange = 2;             // reach from the striking point to the target's bounds, m
  bool canAttack = false;            // the target is within reach (each frame)
  bool collisionDamage = false;      // the car is touching this enemy
  Ref<CarCollision> collisionDamageScript;  // the live CarCollision
  float distance = 0;                // root to target origin, m; 0 before the first measurement
  float distanceToObstacle = 0;      // striking point to the target's bounds, m
  bool getDamage = false;            // a hit reaction is under way
  Ref<NavMeshAgent> navAgent;        // the agent on the root
  float preAttackRange = 5;          // within this the enemy aims at the target's bounds, m
  Ref<Rigidbody> rb;                 // added at set-up, removed 2.5 s after death
  bool setAI = false;                // set-up of this life is done
  int setAnimation = 0;              // last value given to the animator; -1 after a re-activation
  float setSpeed = 0;                // last speed given to the agent
  bool startDestroy = false;         // the death routine has started
  float stopDistance = 0.5f;         // in reach and this close, the enemy stands still, m
  Ref<Collider> targetCollider;      // first collider on the target's root
  Ref<Transform> targetTransform;    // the target's transform
  bool firstStart = true;            // no activation has happened yet

  void SetTarget(Entity* a) override;
  void AAttack() override;
  void ADamage() override;
  void GetDamage(int damage);
  void GetCollisinDamage(bool stay);
  void StartCollisionDamage();
  void AiMove();
  void SetAI();
  void SetSpeed(float f);
  void SetAnimation(int f);
  void AIFallow();
  void AIAttack();
  void DestroyAI();
  Routine StartDestroy();

  void OnEnable() override;
  void OnDisable() override;
  void Update() override;
  void FixedUpdate() override;

  static void Reflect(TypeBuilder<MeleeAI>& t);

 private:
  void OneTimeSetUp();
};

}  // namespace gw
