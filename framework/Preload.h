#pragma once
// The boot scene's only component: gives the splash a moment, then opens the
// game scene.
#include "engine/Component.h"
#include "engine/Coroutine.h"

namespace Framework {

class Preload : public engine::Component {
 public:
  static constexpr int kGameSceneIndex = 1;

  void Start() override;

 private:
  engine::Routine LoadGameScene();
};

}  // namespace Framework
