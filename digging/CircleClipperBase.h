#pragma once
#include "digging/DigToolShape.h"
#include "engine/Component.h"
#include "engine/Object.h"
#include "engine/Reflect.h"
#include "engine/render/SceneCamera.h"

// What the scene dig tools share: the shape (DigToolShape), the scene's main
// camera and the touch step that cuts every registered trunk.
class CircleClipperBase : public engine::Component, public DigToolShape {
 public:
  engine::Ref<engine::SceneCamera> mainCamera;
  float cameraZPos = 0.0f;

  template <class T>
  static void ReflectShape(engine::Fields<T>& f) {
    f.template Field<ClipType>("clipType", &T::clipType)
        .template Field<float>("diameter", &T::diameter)
        .template Field<int>("segmentCount", &T::segmentCount).Range(3, 256)
        .template Field<float>("touchMoveDistance", &T::touchMoveDistance);
  }

  void Awake() override;

  // Touch 0 projected onto the world plane z = 0; false without a camera.
  bool ProjectTouch(engine::Vector2 screenPoint, engine::Vector2& out) const;

 protected:
  // A touch that begins cuts a circle; a move beyond touchMoveDistance a
  // capsule from the last cut. Every registered trunk is cut.
  void UpdateTouch();
};
