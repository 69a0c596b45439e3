/*
 * Registers the container reference by name for data that holds it.
 */
#include "framework/LevelData.h"

#include "engine/FieldCodecs.h"

namespace Framework {

void LevelData::Reflect(engine::Fields<LevelData>& f) { f.Field("levelDataContainer", &LevelData::levelDataContainer); }

}  // namespace Framework
