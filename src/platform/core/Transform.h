#pragma once
// Position, rotation and scale of an entity, in a hierarchy. Every entity has exactly one.
#include <vector>

#include "platform/core/CacheAllocator.h"
#include "platform/core/Component.h"
#include "platform/core/Math.h"

namespace gw {

enum class Space { Self, World };

class Transform final : public Component {
  GW_COMPONENT(Transform, Component)

  // Local pose, relative to the parent.
  Vec3 localPosition() const { return localPosition_; }
  Quat localRotation() const { return localRotation_; }
  Vec3 localScale() const { return localScale_; }
  Vec3 localEulerAngles() const { return math::ToEuler(localRotation_); }
  void SetLocalPosition(Vec3 p);
  void SetLocalRotation(Quat q);
  void SetLocalScale(Vec3 s);
  void SetLocalEulerAngles(Vec3 e) { SetLocalRotation(math::Euler(e)); }

  // World pose.
  Vec3 position() const;
  Quat rotation() const;
  Vec3 eulerAngles() const { return math::ToEuler(rotation()); }
  Vec3 lossyScale() const;
  void SetPosition(Vec3 p);
  void SetRotation(Quat q);
  void SetEulerAngles(Vec3 e) { SetRotation(math::Euler(e)); }
  void SetPositionAndRotation(Vec3 p, Quat q);

  Vec3 forward() const { return rotation() * math::kForward; }
  Vec3 up() const { return rotation() * math::kUp; }
  Vec3 right() const { return rotation() * math::kRight; }

  const Mat4& localToWorldMatrix() const;
  Mat4 worldToLocalMatrix() const;

  // Point: full transform; Direction: rotation only; Vector: rotation and scale.
  Vec3 TransformPoint(Vec3 p) const;
  Vec3 InverseTransformPoint(Vec3 p) const;
  Vec3 TransformDirection(Vec3 d) const { return rotation() * d; }
  Vec3 InverseTransformDirection(Vec3 d) const { return glm::inverse(rotation()) * d; }
  Vec3 TransformVector(Vec3 v) const;
  Vec3 InverseTransformVector(Vec3 v) const;

  void Translate(Vec3 delta, Space space = Space::Self);
  void Rotate(Vec3 eulerDegrees, Space space = Space::Self);
  void Rotate(Vec3 axis, float degrees, Space space = Space::Self);
  void RotateAround(Vec3 point, Vec3 axis, float degrees);
  void LookAt(Vec3 target, Vec3 worldUp = math::kUp);
  void LookAt(const Transform& target, Vec3 worldUp = math::kUp) { LookAt(target.position(), worldUp); }

  // Hierarchy. SetParent(nullptr) makes a root.
  Transform* parent() const { return parent_; }
  void SetParent(Transform* parent, bool worldPositionStays = true);
  const CacheVector<Transform*>& children() const { return children_; }
  int childCount() const { return static_cast<int>(children_.size()); }
  Transform* GetChild(int i) const { return children_.at(static_cast<std::size_t>(i)); }
  Transform* Find(std::string_view path) const;  // "a/b/c" below this transform
  Transform* root() const;
  int GetSiblingIndex() const;
  bool IsChildOf(const Transform& other) const;

  // Bumped on every change of this world pose (own or an ancestor's). Systems that mirror poses
  // elsewhere (physics, rendering) compare it to skip unchanged entities.
  uint32_t poseVersion() const;

 private:
  friend class Entity;
  friend class Scene;
  void MarkDirty();
  void UpdateWorld() const;
  void DetachFromParent();

  Vec3 localPosition_{0};
  Quat localRotation_{1, 0, 0, 0};
  Vec3 localScale_{1};
  Transform* parent_ = nullptr;
  CacheVector<Transform*> children_;  // made and dropped with every clone in play

  mutable Mat4 world_{1.0f};
  mutable Mat4 inverse_{1.0f};
  mutable bool inverseDirty_ = true;
  mutable Quat worldRotation_{1, 0, 0, 0};
  mutable bool dirty_ = true;
  mutable bool rotationDirty_ = true;
  mutable bool versionSeen_ = false;  // poseVersion() was read since the last change
  mutable uint32_t version_ = 1;
};

}  // namespace gw
