#include "app/Runner.h"

#include "engine/Input.h"
#include "engine/Joystick.h"
#include "engine/Log.h"
#include "engine/Random.h"
#include "engine/UI.h"
#include "engine/World.h"

namespace app {

namespace {
void Apply(const InputEvent& e, engine::Json& taps) {
  using Kind = InputEvent::Kind;
  switch (e.kind) {
    case Kind::Tap: {
      const bool ok = engine::TapButtonAtPath(e.path);
      taps.push_back({{"t", e.t}, {"tap", e.path}, {"delivered", ok}});
      break;
    }
    case Kind::Joystick:
    case Kind::JoystickRelease:
      for (engine::Joystick* j : engine::World::Current().FindObjectsOfType<engine::Joystick>()) {
        if (e.kind == Kind::Joystick) j->SetOverride(e.value);
        else {
          j->SetOverride(0);
          j->ClearOverride();
        }
      }
      break;
    case Kind::Key: engine::Input::SetKey(e.key, e.down); break;
    case Kind::Touch: engine::Input::SetTouch(e.finger, e.phase, e.position); break;
  }
}
}  // namespace

engine::Json Runner::Run(const RunOptions& o, InputTimeline input) {
  engine::Random::InitState(o.seed);
  engine::Input::Reset();
  engine::Log::ClearCaptured();
  engine::World world(o.assetDir.empty() ? std::string(CROWDIG_ASSET_DIR) : o.assetDir);
  world.LoadSceneList();
  // Every scene is checked up front so a broken file stops the run before play.
  std::string problems;
  for (int i = 0; i < static_cast<int>(world.sceneList().size()); ++i)
    for (const auto& e : world.ValidateScene(i)) problems += (problems.empty() ? "" : "\n") + e;
  if (!problems.empty()) throw engine::SceneLoadError(problems);
  world.LoadSceneNow(o.startScene);

  const float dt = 1.0f / static_cast<float>(o.fps);
  const long long frames = static_cast<long long>(o.seconds * o.fps + 0.5);
  engine::Json taps = engine::Json::array();
  for (long long f = 0; f < frames; ++f) {
    engine::Input::BeginFrame();
    for (const InputEvent& e : input.TakeDue(world.time(), [](const std::string& state) { return GameStateName() == state; }))
      Apply(e, taps);
    world.Tick(dt);
  }

  engine::Json report = engine::Json::object();
  report["seconds"] = world.time();
  report["frames"] = world.frameCount();
  report["seed"] = o.seed;
  report["scene"] = world.activeSceneIndex() >= 0 ? world.sceneList()[world.activeSceneIndex()] : "";
  AddGameReport(report);
  report["inputs"] = taps;
  engine::Json log = engine::Json::array();
  for (const auto& e : engine::Log::Captured())
    log.push_back({{"level", e.level == engine::LogLevel::Error ? "error" : "warning"}, {"text", e.text}});
  report["log"] = log;
  return report;
}

}  // namespace app
