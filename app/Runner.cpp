/*
 * Plays a scripted run to its planned end or until the game quits, then gathers world, game, tap
 * and log figures into one JSON report.
 */
#include "app/Runner.h"

#include "app/ScriptedRun.h"
#include "engine/Log.h"

namespace app {

engine::Json Runner::Run(const RunOptions& o, InputTimeline input) {
  ScriptedRun run(o, std::move(input));
  engine::World& world = run.world();
  // Quitting from the game's menu ends the run early.
  for (long long f = 0; f < run.plannedFrames() && !world.quitRequested(); ++f) run.Step();

  engine::Json report = engine::Json::object();
  report["seconds"] = world.time();
  report["frames"] = world.frameCount();
  report["seed"] = o.seed;
  report["scene"] = world.activeSceneIndex() >= 0 ? world.sceneList()[world.activeSceneIndex()] : "";
  // Reads live game objects, so it has to come while run still holds the world.
  AddGameReport(report);
  report["quit"] = world.quitRequested();
  report["inputs"] = run.taps();
  engine::Json log = engine::Json::array();
  // The ScriptedRun constructor cleared the capture, so entries from before this run are not in
  // it.
  for (const auto& e : engine::Log::Captured())
    log.push_back({{"level", e.level == engine::LogLevel::Error ? "error" : "warning"}, {"text", e.text}});
  report["log"] = log;
  return report;
}

}  // namespace app
