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

  static void Reflect(engine::Fields<RvConfig>& f);
};

struct ActiveRvConfig {
  std::string placementName;
  std::string rvId;

  bool operator==(const ActiveRvConfig&) const = default;

  static void Reflect(engine::Fields<ActiveRvConfig>& f);
};

}  // namespace Framework
