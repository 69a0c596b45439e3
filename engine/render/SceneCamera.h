#pragma once
// The camera of a scene: its object's placement is the view. The first
// active one tagged "MainCamera" (else the first active one) is the main one.
#include "engine/Component.h"
#include "engine/Reflect.h"
#include "engine/render/Camera.h"
#include "engine/render/Lighting.h"

namespace engine {

class SceneCamera : public Component {
 public:
  float fieldOfView = 60;
  float nearClip = 0.3f;
  float farClip = 300;
  Color backgroundColor{0.53f, 0.75f, 0.92f, 1.0f};
  static void Reflect(Fields<SceneCamera>& f);
  // A camera for a target of this many pixels, posed at this object.
  Camera ToCamera(Vector2Int pixels) const;
  static SceneCamera* main();
};

// The scene's one directional light, ambient colour and linear fog.
class DirectionalLight : public Component {
 public:
  Color color = Color::White();
  float intensity = 1;
  Color ambient{0.45f, 0.45f, 0.5f, 1.0f};
  bool fog = true;
  Color fogColor{0.53f, 0.75f, 0.92f, 1.0f};
  float fogStart = 30;
  float fogEnd = 120;
  static void Reflect(Fields<DirectionalLight>& f);
  // The light travels along the object's forward axis.
  Lighting ToLighting() const;
};

}  // namespace engine
