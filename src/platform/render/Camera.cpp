/*
 * Turns a camera's pose and lens settings into matrices, and converts points between world,
 * viewport and screen space. World points go through the view and projection matrices to viewport
 * coordinates, then through the camera's rectangle to pixels; the reverse path rebuilds an
 * eye-space point from its depth and applies the inverse view matrix. Both directions must use the
 * same field of view, aspect and depth sign, or round trips drift.
 */
#include "platform/render/Camera.h"

#include <algorithm>
#include <cmath>

#include <glm/gtc/matrix_transform.hpp>

#include "platform/core/Engine.h"
#include "platform/core/Entity.h"
#include "platform/input/Input.h"
#include "platform/render/RenderSystem.h"

namespace gw {

GW_REGISTER(Camera)

void Camera::Reflect(TypeBuilder<Camera>& t) {
  t.Fields<&Camera::fieldOfView, &Camera::nearClipPlane, &Camera::farClipPlane, &Camera::clearFlags,
      &Camera::backgroundColor, &Camera::depth, &Camera::rect, &Camera::cullingMask,
      &Camera::orthographic, &Camera::orthographicSize>();
}

// The floor of one pixel keeps aspect() and ScreenToViewportPoint from dividing by zero when the
// rectangle or screen has no size.
int Camera::pixelWidth() const { return std::max(1, static_cast<int>(std::lround(rect.z * static_cast<float>(Screen::width())))); }
int Camera::pixelHeight() const { return std::max(1, static_cast<int>(std::lround(rect.w * static_cast<float>(Screen::height())))); }
float Camera::aspect() const { return static_cast<float>(pixelWidth()) / static_cast<float>(pixelHeight()); }

Mat4 Camera::worldToCameraMatrix() const {
  // Our world is left-handed (z forward); OpenGL's eye space looks down -z, so flip z.
  Mat4 pose = glm::translate(Mat4(1.0f), transform().position()) * glm::mat4_cast(transform().rotation());
  // The flip comes after the inverse, so a point 5 m ahead gets eye z -5; the pose leaves out the
  // entity's scale.
  return glm::scale(Mat4(1.0f), Vec3(1, 1, -1)) * glm::inverse(pose);
}

Mat4 Camera::projectionMatrix() const {
  float n = std::max(nearClipPlane, 1e-4f);
  // Far stays beyond near even with bad settings, as equal planes would make the projection divide
  // by zero.
  float f = std::max(farClipPlane, n + 1e-3f);
  if (orthographic) {
    float h = orthographicSize, w = h * aspect();
    return glm::ortho(-w, w, -h, h, n, f);
  }
  float fov = std::clamp(fieldOfView, 1e-3f, 179.0f) * math::kDeg2Rad;
  return glm::perspective(fov, aspect(), n, f);
}

Vec3 Camera::WorldToViewportPoint(Vec3 world) const {
  Vec4 eye = worldToCameraMatrix() * Vec4(world, 1.0f);
  Vec4 clip = projectionMatrix() * eye;
  float w = clip.w;
  // A point in the camera's own plane projects to infinity; keep it finite and on its side.
  if (std::abs(w) < 1e-6f) w = w < 0 ? -1e-6f : 1e-6f;
  // Maps -1..1 to 0..1, so clip.x / w = 0.5 gives 0.75; z is the eye depth in metres, not the
  // depth buffer value.
  return {(clip.x / w + 1.0f) * 0.5f, (clip.y / w + 1.0f) * 0.5f, -eye.z};
}

Vec3 Camera::ViewportToScreenPoint(Vec3 v) const {
  float sw = static_cast<float>(Screen::width()), sh = static_cast<float>(Screen::height());
  return {rect.x * sw + v.x * static_cast<float>(pixelWidth()), rect.y * sh + v.y * static_cast<float>(pixelHeight()), v.z};
}

Vec3 Camera::ScreenToViewportPoint(Vec3 s) const {
  float sw = static_cast<float>(Screen::width()), sh = static_cast<float>(Screen::height());
  return {(s.x - rect.x * sw) / static_cast<float>(pixelWidth()), (s.y - rect.y * sh) / static_cast<float>(pixelHeight()), s.z};
}

Vec3 Camera::WorldToScreenPoint(Vec3 world) const { return ViewportToScreenPoint(WorldToViewportPoint(world)); }

Vec3 Camera::ViewportToWorldPoint(Vec3 v) const {
  float nx = v.x * 2.0f - 1.0f, ny = v.y * 2.0f - 1.0f;
  Vec3 eye;
  if (orthographic) {
    eye = {nx * orthographicSize * aspect(), ny * orthographicSize, -v.z};
  } else {
    // Half the view height at depth 1, with projectionMatrix's clamp: 60 degrees gives about
    // 0.577, so the top edge at depth 10 is 5.77 m up.
    float t = std::tan(std::clamp(fieldOfView, 1e-3f, 179.0f) * math::kDeg2Rad * 0.5f);
    eye = {nx * v.z * t * aspect(), ny * v.z * t, -v.z};
  }
  return Vec3(glm::inverse(worldToCameraMatrix()) * Vec4(eye, 1.0f));
}

Vec3 Camera::ScreenToWorldPoint(Vec3 s) const { return ViewportToWorldPoint(ScreenToViewportPoint(s)); }

Ray Camera::ViewportPointToRay(Vec3 v) const {
  float n = std::max(nearClipPlane, 1e-4f);
  // Two depths a metre apart give the direction for both projections; the caller's z is ignored.
  Vec3 a = ViewportToWorldPoint({v.x, v.y, n});
  Vec3 b = ViewportToWorldPoint({v.x, v.y, n + 1.0f});
  return {a, math::Normalized(b - a)};
}

Ray Camera::ScreenPointToRay(Vec3 s) const { return ViewportPointToRay(ScreenToViewportPoint(s)); }

Camera* Camera::main() {
  RenderSystem* rs = RenderSystem::Find();
  if (!rs) return nullptr;
  for (Camera* c : rs->cameras())
    if (c->entity().CompareTag("MainCamera")) return c;
  return nullptr;
}

Camera* Camera::current() {
  RenderSystem* rs = RenderSystem::Find();
  return rs ? rs->currentCamera() : nullptr;
}

std::vector<Camera*> Camera::allCameras() {
  RenderSystem* rs = RenderSystem::Find();
  if (!rs) return {};
  // Sorts a copy, leaving the render system's own order alone; cameras of equal depth keep that
  // order.
  std::vector<Camera*> out = rs->cameras();
  std::stable_sort(out.begin(), out.end(), [](Camera* a, Camera* b) { return a->depth < b->depth; });
  return out;
}

void Camera::OnEnable() { Engine::Get().GetSystem<RenderSystem>().Add(this); }
void Camera::OnDisable() {
  if (RenderSystem* rs = RenderSystem::Find()) rs->Remove(this);
}

}  // namespace gw
