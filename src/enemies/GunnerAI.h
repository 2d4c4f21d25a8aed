#pragma once
// The enemy that shoots the car from up to 15 m instead of striking it. Shares the melee enemy's
// life cycle (pool activation, body, 0.1 s move cycle, hit reactions, ramming, death and pool
// return) with the differences its own algorithm states; it aims through a wrapper entity
// "fixedModel" made once around its model.
#include <cstdint>

#include "enemies/AIBase.h"
#include "platform/core/Object.h"
#include "platform/physics/Physics.h"

namespace gw {

class Animator;
class CarCollision;
class GunnerAISounds;
class NavMeshAgent;
class Renderer;
class Rigidbody;

class GunnerAI : public AIBase {
  GW_COMPONENT(GunnerAI, AIBase)

  int aiDamage = 5;                  // sent with each shot that hits
  int aiHealth = 100;                // current health (scene 10..300)
  Ref<Renderer> aiRenderer;          // the body's renderer, set in the scene
  int aiScores = 1;                  // points for the kill
  Ref<GunnerAISounds> aiSounds;      // the sound component on the root
  float aiSpeed = 2.5f;              // walking speed, m/s (scene 0.5..10)
  Ref<Entity> aiTarget;              // the attack target
  Ref<Transform> aiTransform;        // the root's transform
  Ref<Animator> anim;                // first animator in the subtree
  Ref<Transform> animTransform;      // the animator's transform, then the aiming wrapper
  Ref<Transform> attackEffectTransform;  // the muzzle marker, set in the scene
  bool attacking = false;            // an attack started and its shot has not gone off yet
  float attackRange = 15;            // firing range, root to target origin, m
  bool canAttack = false;            // a clear line of fire to the target
  bool collisionDamage = false;      // the car is touching this enemy
  Ref<CarCollision> collisionDamageScript;  // the live CarCollision
  float distance = 0;                // root to target origin, m
  bool getDamage = false;            // a hit reaction is under way
  RaycastHit hit;                    // the last line cast (run time only, not scene data)
  uint32_t lMask = 0;                // layers the line casts consider
  Ref<NavMeshAgent> navAgent;        // the agent on the root
  bool playerDetect = false;         // alerted (at every set-up)
  Ref<Rigidbody> rb;                 // added at set-up, removed 2.5 s after death
  bool setAnim = false;              // the animator was switched on (once per component)
  int setAnimation = 0;              // last value given to the animator
  float setSpeed = 0;                // last speed given to the agent
  bool startDestroy = false;         // the death routine has started
  Ref<Transform> targetTransform;    // the target's transform
  int tochnost = 70;                 // accuracy: a shot can hit when a 0..99 draw is at most this
  bool firstStart = true;            // no activation has happened yet
  int _aiHealth = 0;                 // starting health, captured at the first activation

  void SetTarget(Entity* a) override;
  void AAttack() override;
  void ADamage() override;
  void GetDamage(int damage);
  void GetCollisinDamage(bool stay);
  void StartCollisionDamage();
  void AiMove();
  void SetAI();
  void SetAnim();
  void FixAnimR();
  void SetSpeed(float f);
  void SetAnimation(int f);
  void AIAttack();
  void DestroyAI();
  Routine StartDestroy();

  void OnEnable() override;
  void OnDisable() override;
  void Update() override;
  void FixedUpdate() override;

  static void Reflect(TypeBuilder<GunnerAI>& t);

 private:
  void OneTimeSetUp();
  bool LineOfFire();  // the line cast of measuring and shooting, into `hit`
};

}  // namespace gw
