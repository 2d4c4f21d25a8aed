#pragma once
// The physics world of an engine: one Bullet world, created on first use
// (Engine::Get().GetSystem<PhysicsWorld>()). Each fixed step it, in this order,
//   - takes the poses of entities that code moved (static and kinematic colliders, bodies),
//   - runs the wheel colliders (their own sub-steps) and steps Bullet once,
//   - writes dynamic bodies' poses back to their transforms,
//   - delivers collision and trigger enter/exit callbacks, in a stable order.
// Components register themselves; game code talks to Rigidbody, the colliders and Physics.
#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/core/Engine.h"
#include "platform/core/Math.h"

namespace gw {

class Collider;
class Rigidbody;
class WheelCollider;
class Joint;
struct RaycastHit;

class PhysicsWorld final : public EngineSystem {
 public:
  PhysicsWorld();
  ~PhysicsWorld() override;

  // The world of the current engine (created on first use).
  static PhysicsWorld& Get();
  // The world if one exists (components leaving the world while the engine shuts down).
  static PhysicsWorld* Find();

  // ---- settings ----
  Vec3 gravity() const { return gravity_; }
  void SetGravity(Vec3 g);
  bool LayersCollide(int a, int b) const { return (collisionMatrix_[a & 31] >> (b & 31)) & 1u; }
  uint32_t LayerCollisionMask(int layer) const { return collisionMatrix_[layer & 31]; }
  void SetLayersCollide(int a, int b, bool collide);
  void ResetSettings();  // gravity and matrix back to defaults

  // ---- stepping (the engine calls OnFixedStep; tools and benchmarks may call Step) ----
  void OnFixedStep() override;
  void Step(float dt);
  void OnLayerChanged(Entity& entity) override;
  void OnSceneUnloading() override;
  void OnSceneLoaded() override;
  uint64_t stepCount() const { return stepCount_; }

  // ---- queries (Physics forwards here) ----
  bool Raycast(Vec3 origin, Vec3 direction, float maxDistance, uint32_t mask, RaycastHit* hit);
  bool SphereCast(Vec3 origin, float radius, Vec3 direction, float maxDistance, uint32_t mask,
                  RaycastHit* hit);
  int OverlapSphere(Vec3 position, float radius, uint32_t mask, std::vector<Collider*>& out);
  void SyncTransforms();

  // ---- registration, used by the components ----
  void AddCollider(Collider& c);
  void RemoveCollider(Collider& c);
  void ColliderShapeChanged(Collider& c);
  void AddBody(Rigidbody& rb);
  void RemoveBody(Rigidbody& rb);
  void AddWheel(WheelCollider& w);
  void RemoveWheel(WheelCollider& w);
  void AddJoint(Joint& j);
  void RemoveJoint(Joint& j);
  // From destructors, when the engine tears the scene down without lifecycle steps: leave at
  // once, tell nobody, touch no other entity (they may be gone already).
  void ForgetCollider(Collider& c);
  void ForgetBody(Rigidbody& rb);
  // Applies changed Rigidbody fields (mass, kinematic, constraints, ...) to the simulation.
  void SyncBodySettings(Rigidbody& rb);

  // Counters for tests and benchmarks.
  int colliderCount() const;
  int bodyCount() const;
  int touchingPairCount() const;

  struct Impl;
  Impl& impl() { return *impl_; }

 private:
  void PrepareQuery();  // this frame's moves and changed bodies and joints reach Bullet first
  std::unique_ptr<Impl> impl_;
  Vec3 gravity_{0, -9.81f, 0};
  std::array<uint32_t, 32> collisionMatrix_;
  uint64_t stepCount_ = 0;
  bool settingsFromScene_ = false;
  friend struct PhysicsSettingsAccess;
};

}  // namespace gw
