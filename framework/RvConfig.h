#pragma once
// Rewarded-video placements: one id per store platform as authored, and the
// one picked for the platform the game runs on.
#include <string>

#include "engine/Reflect.h"

namespace Framework {

struct RvConfig {
  std::string placementName;
  std::string rvIdAndroid;
  std::string rvIdIos;

  bool operator==(const RvConfig&) const = default;

  static void Reflect(engine::Fields<RvConfig>& f) {
    f.Field("placementName", &RvConfig::placementName)
        .Field("rvIdAndroid", &RvConfig::rvIdAndroid)
        .Field("rvIdIos", &RvConfig::rvIdIos);
  }
};

struct ActiveRvConfig {
  std::string placementName;
  std::string rvId;

  bool operator==(const ActiveRvConfig&) const = default;

  static void Reflect(engine::Fields<ActiveRvConfig>& f) {
    f.Field("placementName", &ActiveRvConfig::placementName).Field("rvId", &ActiveRvConfig::rvId);
  }
};

}  // namespace Framework
