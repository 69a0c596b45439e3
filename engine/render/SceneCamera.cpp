/*
 * Turns scene components into the plain Camera and Lighting values that rendering works with.
 * Reflect lists the tunable fields by name; position and direction are not among them, because
 * ToCamera and ToLighting take them from the object's transform. Both return a separate value, so
 * a later change to the component shows only after another call.
 */
#include "engine/render/SceneCamera.h"

#include "engine/FieldCodecs.h"
#include "engine/World.h"
#include "engine/render/Lighting.h"

namespace engine {

void SceneCamera::Reflect(Fields<SceneCamera>& f) {
  f.Field("fieldOfView", &SceneCamera::fieldOfView)
      .Field("nearClip", &SceneCamera::nearClip)
      .Field("farClip", &SceneCamera::farClip)
      .Field("backgroundColor", &SceneCamera::backgroundColor);
}

void DirectionalLight::Reflect(Fields<DirectionalLight>& f) {
  f.Field("color", &DirectionalLight::color)
      .Field("intensity", &DirectionalLight::intensity)
      .Field("ambient", &DirectionalLight::ambient)
      .Field("fog", &DirectionalLight::fog)
      .Field("fogColor", &DirectionalLight::fogColor)
      .Field("fogStart", &DirectionalLight::fogStart)
      .Field("fogEnd", &DirectionalLight::fogEnd);
}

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
    // Kept only as a fallback, since a tagged camera may still follow in the list. With no active
    // camera the result is null, which callers must handle.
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
