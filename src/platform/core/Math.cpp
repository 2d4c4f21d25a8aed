/*
 * Converts between rotations and directions or Euler degrees, measures angles between vectors, and
 * eases values towards a target. Degenerate input such as zero-length vectors gets a fixed answer
 * instead of NaN. The easing keeps no state of its own: the caller holds the velocity and passes
 * it back on each call.
 */
#include "platform/core/Math.h"

namespace gw::math {

Vec3 ToEuler(Quat q) {
  // Rotation matrix columns of q (right, up, forward), then undo Y * X * Z.
  Vec3 f = q * kForward;
  Vec3 u = q * kUp;
  Vec3 r = q * kRight;
  float sx = -f.y;
  sx = std::clamp(sx, -1.0f, 1.0f);
  float x = std::asin(sx);
  float y, z;
  if (std::abs(sx) < 0.9999f) {
    y = std::atan2(f.x, f.z);
    z = std::atan2(r.y, u.y);
  } else {
    // Gimbal lock: put everything into y.
    y = std::atan2(-r.z, r.x);
    z = 0.0f;
  }
  auto wrap = [](float rad) {
    // Angles a hair below a full turn become 0, so rounding noise around zero does not read as
    // nearly 360.
    float d = Repeat(rad * kRad2Deg, 360.0f);
    return d >= 359.9999f ? 0.0f : d;
  };
  return {wrap(x), wrap(y), wrap(z)};
}

Quat LookRotation(Vec3 forward, Vec3 up) {
  Vec3 f = Normalized(forward);
  if (glm::length(f) < 1e-6f) return Identity();
  Vec3 r = glm::cross(up, f);
  // With up parallel to forward the cross product vanishes, so another axis stands in: kRight when
  // forward is nearly vertical, otherwise kUp.
  if (glm::length(r) < 1e-6f) r = glm::cross(std::abs(f.y) < 0.9f ? kUp : kRight, f);
  r = glm::normalize(r);
  Vec3 u = glm::cross(f, r);
  glm::mat3 m(r, u, f);
  return glm::normalize(glm::quat_cast(m));
}

float Angle(Vec3 a, Vec3 b) {
  float d = std::sqrt(glm::dot(a, a) * glm::dot(b, b));
  if (d < 1e-15f) return 0.0f;
  // Rounding can push the cosine just past 1, where acos would return NaN.
  return std::acos(std::clamp(glm::dot(a, b) / d, -1.0f, 1.0f)) * kRad2Deg;
}

float SignedAngle(Vec3 from, Vec3 to, Vec3 axis) {
  float a = Angle(from, to);
  float s = glm::dot(axis, glm::cross(from, to));
  return s < 0 ? -a : a;
}

float SmoothDamp(float current, float target, float& velocity, float smoothTime, float dt) {
  smoothTime = std::max(0.0001f, smoothTime);
  float omega = 2.0f / smoothTime;
  float x = omega * dt;
  float e = 1.0f / (1.0f + x + 0.48f * x * x + 0.235f * x * x * x);
  float change = current - target;
  float temp = (velocity + omega * change) * dt;
  velocity = (velocity - omega * temp) * e;
  float out = target + (change + temp) * e;
  // Stops overshoot: going from 0 to 10, a result of 10.2 becomes 10 with zero velocity.
  if ((target - current > 0.0f) == (out > target)) {
    out = target;
    velocity = (out - target) / std::max(dt, 1e-6f);
  }
  return out;
}

Vec3 SmoothDamp(Vec3 c, Vec3 t, Vec3& v, float st, float dt) {
  return {SmoothDamp(c.x, t.x, v.x, st, dt), SmoothDamp(c.y, t.y, v.y, st, dt), SmoothDamp(c.z, t.z, v.z, st, dt)};
}

}  // namespace gw::math
