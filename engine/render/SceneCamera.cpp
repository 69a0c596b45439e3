#include "engine/render/SceneCamera.h"

#include "engine/World.h"
#include "engine/render/Lighting.h"

namespace engine {

Camera SceneCamera::ToCamera(Vector2Int pixels) const {
  Camera c;
  c.fieldOfView = fieldOfView;
  c.nearClip = nearClip;
  c.farClip = farClip;
  c.backgroundColor = backgroundColor;
  c.SetPixelSize(pixels);
  c.SetPose(transform().position(), transform().rotation());
  return c;
}

SceneCamera* SceneCamera::main() {
  SceneCamera* first = nullptr;
  for (SceneCamera* c : World::Current().FindObjectsOfType<SceneCamera>()) {
    if (!c->isActiveAndEnabled()) continue;
    if (c->gameObject().CompareTag("MainCamera")) return c;
    if (!first) first = c;
  }
  return first;
}

Lighting DirectionalLight::ToLighting() const {
  Lighting l;
  l.lightDirection = glm::normalize(transform().forward());
  l.lightColor = color;
  l.lightIntensity = intensity;
  l.ambient = ambient;
  l.fog = fog;
  l.fogColor = fogColor;
  l.fogStart = fogStart;
  l.fogEnd = fogEnd;
  return l;
}

}  // namespace engine
