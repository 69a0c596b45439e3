#pragma once
// A perspective camera. It looks along its local +z with +y up (the world
// convention); the view matrix flips z so GL's clip space sees -z forward.
// Screen points are in pixels from the bottom-left corner of `pixelSize`.
#include "engine/Math.h"

namespace engine {

class Camera {
 public:
  float fieldOfView = 60.0f;  // vertical, degrees
  float aspect = 540.0f / 960.0f;
  float nearClip = 0.3f;
  float farClip = 1000.0f;
  Vector2Int pixelSize{540, 960};
  Color backgroundColor{0.53f, 0.75f, 0.92f, 1.0f};

  // Camera-to-world (rotation and position; no scale).
  Matrix4 worldMatrix{1.0f};

  void SetPose(const Vector3& position, const Quaternion& rotation);
  void LookAt(const Vector3& eye, const Vector3& target, const Vector3& up = Vector3(0, 1, 0));
  // Viewport in pixels; also sets the aspect.
  void SetPixelSize(Vector2Int size);

  Vector3 position() const { return Vector3(worldMatrix[3]); }
  Vector3 forward() const { return glm::normalize(Vector3(worldMatrix[2])); }
  Matrix4 viewMatrix() const;
  Matrix4 projectionMatrix() const;
  Matrix4 viewProjection() const { return projectionMatrix() * viewMatrix(); }

  // (x, y) in pixels, z = distance in front of the camera along forward().
  Vector3 ScreenToWorldPoint(const Vector3& screen) const;
  // Pixels plus the distance along forward() (negative: behind the camera).
  Vector3 WorldToScreenPoint(const Vector3& world) const;
};

}  // namespace engine
