#pragma once
// Sits on each level object under the level container.
#include "engine/Component.h"
#include "engine/Reflect.h"

namespace Framework {

class LevelConfig : public engine::Component {
 public:
  int targetScore = 0;  // the level is won when the level score reaches it

  static void Reflect(engine::Fields<LevelConfig>& f);
};

}  // namespace Framework
