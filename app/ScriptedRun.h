#pragma once
// The stepping shared by the headless runner and the screenshot tool: the
// real scene list under a fixed virtual frame rate, fed by an input timeline.
#include <memory>
#include <optional>
#include <vector>

#include <nlohmann/json.hpp>

#include "app/InputTimeline.h"
#include "app/Runner.h"
#include "app/SteeringBot.h"
#include "engine/World.h"

namespace app {

class ScriptedRun {
 public:
  // Seeds the random generator, clears input and the captured log, loads
  // the scene list and opens the start scene. Throws engine::SceneLoadError
  // when a scene of the list is invalid (nothing runs then).
  ScriptedRun(const RunOptions& options, InputTimeline input);

  engine::World& world() { return *world_; }
  // Frames that `options.seconds` asks for.
  long long plannedFrames() const { return frames_; }
  float frameTime() const { return dt_; }
  // One frame: input edges, the timeline's due events, then World::Tick.
  void Step();
  // Every tap of the timeline so far and whether it was delivered.
  const engine::Json& taps() const { return taps_; }

 private:
  std::unique_ptr<engine::World> world_;
  InputTimeline input_;
  float dt_;
  long long frames_;
  std::optional<BotPlayer> bot_;
  std::vector<engine::Joystick*> joysticks_;  // the world keeps the answer between changes
  engine::Json taps_ = engine::Json::array();
};

// Checks every scene of the world's list up front so a broken file stops the
// run before play; throws engine::SceneLoadError listing all problems.
void ValidateSceneList(engine::World& world);

}  // namespace app
