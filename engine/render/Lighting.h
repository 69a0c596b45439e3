#pragma once
// Scene-wide light: one directional light, ambient and linear fog.
#include "engine/Math.h"

namespace engine {

struct Lighting {
  Vector3 lightDirection = glm::normalize(Vector3(-0.3f, -1.0f, 0.5f));  // the way the light travels
  Color lightColor = Color::White();
  float lightIntensity = 1.0f;
  Color ambient{0.45f, 0.45f, 0.5f, 1.0f};
  bool fog = false;
  Color fogColor{0.53f, 0.75f, 0.92f, 1.0f};
  float fogStart = 30.0f;  // world units from the camera
  float fogEnd = 120.0f;
};

}  // namespace engine
