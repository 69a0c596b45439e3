/*
 * Registers targetScore by name, so level data can supply it.
 */
#include "framework/LevelConfig.h"

#include "engine/FieldCodecs.h"

namespace Framework {

void LevelConfig::Reflect(engine::Fields<LevelConfig>& f) { f.Field("targetScore", &LevelConfig::targetScore); }

}  // namespace Framework
