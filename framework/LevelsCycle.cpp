/*
 * Lists the cycle's three members for the engine's reflection, each under the text key it is
 * stored by.
 */
#include "framework/LevelsCycle.h"

#include "engine/FieldCodecs.h"

namespace Framework {

void LevelsCycle::Reflect(engine::Fields<LevelsCycle>& f) {
  f.Field("cycleName", &LevelsCycle::cycleName)
      .Field("cycleIndex", &LevelsCycle::cycleIndex)
      .Field("levelNumbers", &LevelsCycle::levelNumbers);
}

}  // namespace Framework
