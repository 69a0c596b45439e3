/*
 * Gives reflection the keys of both placement structs: the authored one with an id per platform,
 * the active one with a single id.
 */
#include "framework/RvConfig.h"

#include "engine/FieldCodecs.h"

namespace Framework {

void RvConfig::Reflect(engine::Fields<RvConfig>& f) {
  f.Field("placementName", &RvConfig::placementName)
      .Field("rvIdAndroid", &RvConfig::rvIdAndroid)
      .Field("rvIdIos", &RvConfig::rvIdIos);
}

void ActiveRvConfig::Reflect(engine::Fields<ActiveRvConfig>& f) {
  f.Field("placementName", &ActiveRvConfig::placementName).Field("rvId", &ActiveRvConfig::rvId);
}

}  // namespace Framework
