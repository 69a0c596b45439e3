#pragma once
// Runs the real scene list without a window: fixed virtual frame rate, fixed
// physics step, scripted input, as fast as the CPU allows. Same seed and
// input give a byte-identical report.
#include <cstdint>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "app/InputTimeline.h"
#include "engine/Reflect.h"

namespace app {

struct RunOptions {
  double seconds = 10;
  uint32_t seed = 1;
  int fps = 60;
  std::string assetDir;  // empty: the build's asset directory
  int startScene = 0;
  bool bot = false;  // steer the leader with the built-in bot while in play
  bool debug = false;  // show the debug controls (score, bonus and coin cheats)
};

class Runner {
 public:
  // Runs and returns the report. Throws engine::SceneLoadError when a scene
  // of the list is invalid (nothing runs then).
  static engine::Json Run(const RunOptions& options, InputTimeline input);
};

// Adds the game's own state to a report (GameManager, menus, profile).
void AddGameReport(engine::Json& report);
// GameManager, LevelManager and profile figures.
void AddGameStateReport(engine::Json& report);
// "NotInGame", "InGame", "EOL", or empty outside the game scene.
std::string GameStateName();

}  // namespace app
