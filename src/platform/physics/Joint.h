#pragma once
// Ties this entity's Rigidbody to `connectedBody` (or to a fixed point in the world when that
// is empty from the start). A ball joint keeps the two anchors together; a hinge also keeps the
// two axes aligned, leaving one turning freedom about `axis` (optionally limited). While the
// connected body is out of the world (inactive entity) the joint waits; once that body is
// destroyed the joint lets go. Fields may change at any time; the joint is remade at the next
// physics step.
#include <array>

#include "platform/core/Component.h"
#include "platform/core/Math.h"

namespace gw {

class Rigidbody;
namespace physics_detail {
struct JointSlot;
}

enum class JointType { Ball, Hinge };
template <>
struct EnumNames<JointType> {
  static constexpr std::array<const char*, 2> names{"Ball", "Hinge"};
};

class Joint final : public Component {
  GW_COMPONENT(Joint, Component)

  JointType type = JointType::Ball;
  Ref<Rigidbody> connectedBody;
  Vec3 anchor{0};         // in this entity's frame
  Vec3 axis{1, 0, 0};     // hinge axis, in this entity's frame
  // Anchor in the connected body's frame (world frame without one). Worked out from `anchor`
  // when the joint is made while autoConfigureConnectedAnchor is true.
  bool autoConfigureConnectedAnchor = true;
  Vec3 connectedAnchor{0};
  bool useLimits = false;  // hinge only: the turn stays within [minAngle, maxAngle] degrees
  float minAngle = -45.0f;
  float maxAngle = 45.0f;
  bool enableCollision = false;  // let the two bodies collide with each other

  void OnEnable() override;
  void OnDisable() override;
  void OnDestroy() override;
  ~Joint() override;
  static void Reflect(TypeBuilder<Joint>& t);

  physics_detail::JointSlot* slot() const { return slot_; }

 private:
  friend class PhysicsWorld;
  physics_detail::JointSlot* slot_ = nullptr;
};

}  // namespace gw
