/*
 * Binds a theme's id and name to their scene fields.
 */
#include "presentation/CycleData.h"

#include "engine/FieldCodecs.h"

void CycleData::Reflect(engine::Fields<CycleData>& f) {
  f.Field("themeID", &CycleData::themeID).Field("themeName", &CycleData::themeName);
}
