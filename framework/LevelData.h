#pragma once
// Serializable pointer at a level container. Kept for scene data that carries
// it; the game reads none of it.
#include "engine/GameObject.h"
#include "engine/Object.h"
#include "engine/Reflect.h"

namespace Framework {

struct LevelData {
  engine::Ref<engine::GameObject> levelDataContainer;

  static void Reflect(engine::Fields<LevelData>& f);
};

}  // namespace Framework
