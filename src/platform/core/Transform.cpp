#include "platform/core/Transform.h"

#include <algorithm>

#include <glm/gtc/matrix_transform.hpp>

#include "platform/core/Entity.h"
#include "platform/core/Float4.h"
#include "platform/core/Scene.h"

namespace gw {

GW_REGISTER(Transform)

void Transform::MarkDirty() {
  // Already marked and not looked at since: then nothing below has been looked at either (a look
  // at a child's pose reads this one's first), so the whole subtree is marked and the walk stops.
  // An animated skeleton sets its joints root first, and each joint would otherwise walk again
  // over everything below it.
  if (dirty_ && rotationDirty_ && inverseDirty_ && !versionSeen_) return;
  dirty_ = true;
  rotationDirty_ = true;
  inverseDirty_ = true;
  versionSeen_ = false;
  ++version_;
  for (Transform* c : children_) c->MarkDirty();
}

namespace {
// translate · rotate · scale written out: the rotation's columns scaled, the position last. The
// same figures the three 4×4 products give (their extra terms are exact zeros and ones), for a
// fraction of the work; the visibility pass reads every animated bone's matrix every frame.
Mat4 LocalMatrix(Vec3 position, Quat rotation, Vec3 scale) {
  const glm::mat3 r = glm::mat3_cast(rotation);
  Mat4 m;
  m[0] = Vec4(r[0] * scale.x, 0.0f);
  m[1] = Vec4(r[1] * scale.y, 0.0f);
  m[2] = Vec4(r[2] * scale.z, 0.0f);
  m[3] = Vec4(position, 1.0f);
  return m;
}

// parent · local for two affine matrices (last row 0 0 0 1): the terms of the full product that
// meet that row are zeros, so they are left out; the rest are summed in the full product's order,
// a whole column at a time (the visibility pass redoes every moving joint's matrix each frame).
Mat4 AffineProduct(const Mat4& p, const Mat4& l) {
  const Float4 p0 = LoadFloat4(p[0]), p1 = LoadFloat4(p[1]), p2 = LoadFloat4(p[2]), p3 = LoadFloat4(p[3]);
  Mat4 m;
  for (int j = 0; j < 4; ++j) {
    Float4 c = p0 * l[j][0] + p1 * l[j][1] + p2 * l[j][2];
    if (j == 3) c += p3;
    StoreFloat4(m[j], c);
  }
  return m;
}
}  // namespace

void Transform::UpdateWorld() const {
  if (!dirty_) return;
  Mat4 local = LocalMatrix(localPosition_, localRotation_, localScale_);
  world_ = parent_ ? AffineProduct(parent_->localToWorldMatrix(), local) : local;
  dirty_ = false;
}

uint32_t Transform::poseVersion() const {
  // Reading the version counts as a look at the pose: the matrix is brought up to date, which
  // reads the ancestors' too, so that a later change above this one walks down to it again.
  UpdateWorld();
  versionSeen_ = true;
  return version_;
}

void Transform::SetLocalPosition(Vec3 p) {
  localPosition_ = p;
  MarkDirty();
}
void Transform::SetLocalRotation(Quat q) {
  localRotation_ = glm::normalize(q);
  MarkDirty();
}
void Transform::SetLocalScale(Vec3 s) {
  localScale_ = s;
  MarkDirty();
}

const Mat4& Transform::localToWorldMatrix() const {
  UpdateWorld();
  return world_;
}
Mat4 Transform::worldToLocalMatrix() const {
  // Kept until the pose changes: children set their world pose through it, often many per step.
  if (inverseDirty_) {
    inverse_ = glm::inverse(localToWorldMatrix());
    inverseDirty_ = false;
  }
  return inverse_;
}

Vec3 Transform::position() const {
  const Mat4& m = localToWorldMatrix();
  return Vec3(m[3]);
}
Quat Transform::rotation() const {
  // Apart from the matrix: the visibility pass reads the matrices of every animated bone, and
  // almost nothing asks a bone for its world rotation.
  if (rotationDirty_) {
    worldRotation_ = parent_ ? glm::normalize(parent_->rotation() * localRotation_) : localRotation_;
    rotationDirty_ = false;
  }
  return worldRotation_;
}
Vec3 Transform::lossyScale() const {
  // Signed scale as the product along the chain (exact for the axis-aligned scales we use).
  Vec3 s = localScale_;
  for (Transform* p = parent_; p; p = p->parent_) s *= p->localScale_;
  return s;
}

void Transform::SetPosition(Vec3 p) {
  SetLocalPosition(parent_ ? parent_->InverseTransformPoint(p) : p);
}
void Transform::SetRotation(Quat q) {
  SetLocalRotation(parent_ ? glm::inverse(parent_->rotation()) * q : q);
}
void Transform::SetPositionAndRotation(Vec3 p, Quat q) {
  // Both local values against the parent as it stands (neither changes the parent), then one
  // pass over the children instead of two: physics writes every moving body back this way.
  localPosition_ = parent_ ? parent_->InverseTransformPoint(p) : p;
  localRotation_ = glm::normalize(parent_ ? glm::inverse(parent_->rotation()) * q : q);
  MarkDirty();
}

Vec3 Transform::TransformPoint(Vec3 p) const { return Vec3(localToWorldMatrix() * Vec4(p, 1.0f)); }
Vec3 Transform::InverseTransformPoint(Vec3 p) const { return Vec3(worldToLocalMatrix() * Vec4(p, 1.0f)); }
Vec3 Transform::TransformVector(Vec3 v) const { return Vec3(localToWorldMatrix() * Vec4(v, 0.0f)); }
Vec3 Transform::InverseTransformVector(Vec3 v) const { return Vec3(worldToLocalMatrix() * Vec4(v, 0.0f)); }

void Transform::Translate(Vec3 d, Space space) {
  SetPosition(position() + (space == Space::Self ? TransformDirection(d) : d));
}

void Transform::Rotate(Vec3 e, Space space) {
  Quat q = math::Euler(e);
  if (space == Space::Self)
    SetLocalRotation(localRotation_ * q);
  else
    SetRotation(q * rotation());
}

void Transform::Rotate(Vec3 axis, float degrees, Space space) {
  if (space == Space::Self)
    SetLocalRotation(localRotation_ * math::AngleAxis(degrees, axis));
  else
    SetRotation(math::AngleAxis(degrees, axis) * rotation());
}

void Transform::RotateAround(Vec3 point, Vec3 axis, float degrees) {
  Quat q = math::AngleAxis(degrees, axis);
  SetPosition(point + q * (position() - point));
  SetRotation(q * rotation());
}

void Transform::LookAt(Vec3 target, Vec3 worldUp) {
  Vec3 d = target - position();
  if (glm::length(d) < 1e-6f) return;
  SetRotation(math::LookRotation(d, worldUp));
}

void Transform::DetachFromParent() {
  if (!parent_) return;
  auto& v = parent_->children_;
  v.erase(std::remove(v.begin(), v.end(), this), v.end());
  parent_ = nullptr;
}

void Transform::SetParent(Transform* parent, bool worldPositionStays) {
  if (parent == parent_) return;
  for (Transform* p = parent; p; p = p->parent_)
    if (p == this) return;  // would make a cycle: refuse, as a child cannot hold its ancestor
  Vec3 wp = position();
  Quat wr = rotation();
  Vec3 ws = lossyScale();
  DetachFromParent();
  parent_ = parent;
  if (parent) parent->children_.push_back(this);
  if (worldPositionStays) {
    if (parent) {
      localPosition_ = parent->InverseTransformPoint(wp);
      localRotation_ = glm::normalize(glm::inverse(parent->rotation()) * wr);
      Vec3 ps = parent->lossyScale();
      localScale_ = Vec3(ps.x != 0 ? ws.x / ps.x : 0, ps.y != 0 ? ws.y / ps.y : 0, ps.z != 0 ? ws.z / ps.z : 0);
    } else {
      localPosition_ = wp;
      localRotation_ = wr;
      localScale_ = ws;
    }
  }
  MarkDirty();
  entity().RefreshActiveInHierarchy();
}

Transform* Transform::Find(std::string_view path) const {
  const Transform* cur = this;
  while (!path.empty()) {
    std::size_t slash = path.find('/');
    std::string_view part = path.substr(0, slash);
    path = slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
    if (part.empty() || part == ".") continue;
    const Transform* next = nullptr;
    for (Transform* c : cur->children_)
      if (c->entity().name == part) {
        next = c;
        break;
      }
    if (!next) return nullptr;
    cur = next;
  }
  return const_cast<Transform*>(cur);
}

Transform* Transform::root() const {
  const Transform* t = this;
  while (t->parent_) t = t->parent_;
  return const_cast<Transform*>(t);
}

int Transform::GetSiblingIndex() const {
  if (!parent_) return 0;
  auto& v = parent_->children_;
  return static_cast<int>(std::find(v.begin(), v.end(), this) - v.begin());
}

bool Transform::IsChildOf(const Transform& other) const {
  for (const Transform* t = this; t; t = t->parent_)
    if (t == &other) return true;
  return false;
}

}  // namespace gw
