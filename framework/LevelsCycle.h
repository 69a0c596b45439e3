#pragma once
// One group of consecutive level numbers and the authored levels played in it.
// Stored inside the player profile, so a restart continues the same cycle.
#include <string>
#include <vector>

#include "engine/Reflect.h"

namespace Framework {

struct LevelsCycle {
  std::string cycleName;
  int cycleIndex = 0;
  // 1-based positions in the level list, in playing order.
  std::vector<int> levelNumbers;

  bool operator==(const LevelsCycle&) const = default;

  static void Reflect(engine::Fields<LevelsCycle>& f);
};

}  // namespace Framework
