#pragma once
#include "engine/Component.h"
#include "engine/Reflect.h"

// Marks a formation slot under the leader's slot holder. The slot's local
// height is its occupancy flag (0 free, -1 taken), so it must start at 0.
class SpawnPoint : public engine::Component {
 public:
  void CollectSceneProblems(std::vector<std::string>& problems) const override;
};
