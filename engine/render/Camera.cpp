/*
 * Converts between world, clip and screen space from one camera-to-world matrix, which SetPose and
 * LookAt overwrite whole. The view and projection are derived anew on each call, so changed fields
 * take effect at once. Both point conversions need a pixelSize and an aspect that agree, which
 * SetPixelSize sets together.
 */
#include "engine/render/Camera.h"

#include <glm/gtc/matrix_transform.hpp>

namespace engine {

namespace {
const Matrix4 kFlipZ = glm::scale(Matrix4(1.0f), Vector3(1, 1, -1));
}

void Camera::SetPose(const Vector3& position, const Quaternion& rotation) {
  worldMatrix = glm::translate(Matrix4(1.0f), position) * glm::mat4_cast(rotation);
}

void Camera::LookAt(const Vector3& eye, const Vector3& target, const Vector3& up) {
  const Vector3 f = glm::normalize(target - eye);
  Vector3 r = glm::cross(up, f);
  // Here `up` and f are parallel and their cross product vanishes. Looking straight down, the z
  // axis gives r = (1, 0, 0) and u = (0, 0, 1).
  if (glm::length(r) < 1e-6f) r = glm::cross(Vector3(0, 0, 1), f);  // looking straight up or down
  r = glm::normalize(r);
  const Vector3 u = glm::cross(f, r);
  worldMatrix = Matrix4(Vector4(r, 0), Vector4(u, 0), Vector4(f, 0), Vector4(eye, 1));
}

void Camera::SetPixelSize(Vector2Int size) {
  pixelSize = size;
  // A zero height keeps the last aspect instead of dividing by zero.
  if (size.y > 0) aspect = static_cast<float>(size.x) / static_cast<float>(size.y);
}

Matrix4 Camera::viewMatrix() const { return kFlipZ * glm::inverse(worldMatrix); }

Matrix4 Camera::projectionMatrix() const {
  return glm::perspective(glm::radians(fieldOfView), aspect, nearClip, farClip);
}

Vector3 Camera::ScreenToWorldPoint(const Vector3& screen) const {
  const float ndcX = screen.x / static_cast<float>(pixelSize.x) * 2.0f - 1.0f;
  const float ndcY = screen.y / static_cast<float>(pixelSize.y) * 2.0f - 1.0f;
  // Half the view's height at distance 1: 60 degrees give 0.577, so 5.77 at distance 10.
  const float t = std::tan(glm::radians(fieldOfView) * 0.5f);
  const Vector3 local(ndcX * t * aspect * screen.z, ndcY * t * screen.z, screen.z);
  return Vector3(worldMatrix * Vector4(local, 1.0f));
}

Vector3 Camera::WorldToScreenPoint(const Vector3& world) const {
  const Vector4 clip = viewProjection() * Vector4(world, 1.0f);
  const Vector3 local = Vector3(glm::inverse(worldMatrix) * Vector4(world, 1.0f));
  // clip.w is the depth; near zero the point lies in the camera's own plane and has no projection.
  if (std::abs(clip.w) < 1e-12f) return Vector3(0, 0, local.z);
  const float ndcX = clip.x / clip.w, ndcY = clip.y / clip.w;
  return Vector3((ndcX * 0.5f + 0.5f) * pixelSize.x, (ndcY * 0.5f + 0.5f) * pixelSize.y, local.z);
}

}  // namespace engine
