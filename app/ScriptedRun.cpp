/*
 * Sets up a world from the run options and advances it one fixed frame at a time under scripted
 * input. The constructor resets the process-wide state, checks the whole scene list and loads the
 * start scene. Each Step then applies the due events, lets the bot act and ticks the world. Tap
 * results collect in one list that the reports read afterwards.
 */
#include "app/ScriptedRun.h"

#include "app/SteeringBot.h"

#include "engine/Input.h"
#include "engine/Joystick.h"
#include "engine/Log.h"
#include "engine/Paths.h"
#include "engine/Random.h"
#include "engine/UI.h"
#include "framework/MenuManager.h"

namespace app {

namespace {
// A refused tap on a cheat most likely means the run lacks --debug; say so.
void ExplainRefusedDebugTap(const std::string& path) {
  // With the debug controls shown, a refused tap has some other cause, so nothing is logged.
  if (Framework::MenuManager::DebugControls()) return;
  engine::World& w = engine::World::Current();
  const engine::GameObject* target = w.FindByPath(path);
  const auto* menus = w.FindObjectOfType<Framework::MenuManager>();
  if (!target || !menus) return;
  // Walks from the target up through its parents, so a tap on an object nested inside a debug
  // control is explained too.
  for (const engine::Ref<engine::GameObject>& control : menus->debugControls)
    for (const engine::Transform* t = &target->transform(); t; t = t->parent())
      if (control && &t->gameObject() == control.get()) {
        engine::Log::Warning("tap: \"" + path + "\" is a debug control, hidden without --debug; add --debug to the run");
        return;
      }
}

// Only taps are recorded, delivered or not. The joysticks vector belongs to the caller and serves
// as a reusable buffer.
void Apply(const InputEvent& e, engine::Json& taps, std::vector<engine::Joystick*>& joysticks) {
  using Kind = InputEvent::Kind;
  switch (e.kind) {
    case Kind::Tap: {
      const bool ok = engine::TapButtonAtPath(e.path);
      if (!ok) ExplainRefusedDebugTap(e.path);
      taps.push_back({{"t", e.t}, {"tap", e.path}, {"delivered", ok}});
      break;
    }
    case Kind::Joystick:
    case Kind::JoystickRelease:
      // Looked up again for each event, because a scene change can replace the joysticks.
      engine::World::Current().FindObjectsOfType(joysticks);
      for (engine::Joystick* j : joysticks) {
        if (e.kind == Kind::Joystick) j->SetOverride(e.value);
        else {
          // Zero is set first, so the last scripted deflection is not what the override held when
          // it is lifted.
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

// Gathers the problems of every scene before throwing, one per line, so they can be mended in one
// go.
void ValidateSceneList(engine::World& world) {
  std::string problems;
  for (int i = 0; i < static_cast<int>(world.sceneList().size()); ++i)
    for (const auto& e : world.ValidateScene(i)) problems += (problems.empty() ? "" : "\n") + e;
  if (!problems.empty()) throw engine::SceneLoadError(problems);
}

// The frame count is rounded to the nearest whole: 10 s at 60 fps gives 600, and 0.1 s at 24 fps
// gives 2.4 and so 2.
ScriptedRun::ScriptedRun(const RunOptions& o, InputTimeline input)
    : input_(std::move(input)),
      dt_(1.0f / static_cast<float>(o.fps)),
      frames_(static_cast<long long>(o.seconds * o.fps + 0.5)),
      bot_(o.bot ? std::optional<BotPlayer>(BotPlayer()) : std::nullopt) {
  // The seed, input and log outlive a single run, so they are reset before the world is built; a
  // second run in the same process then starts like the first.
  engine::Random::InitState(o.seed);
  engine::Input::Reset();
  engine::Log::ClearCaptured();
  Framework::MenuManager::SetDebugControls(o.debug);
  world_ = std::make_unique<engine::World>(o.assetDir.empty() ? engine::Paths::AssetDir() : o.assetDir);
  world_->LoadSceneList();
  // Comes before the first load, so a broken later scene stops the run before anything plays.
  ValidateSceneList(*world_);
  world_->LoadSceneNow(o.startScene);
}

// Input has to be applied between BeginFrame and Tick for this frame's tick to see it.
void ScriptedRun::Step() {
  engine::Input::BeginFrame();
  // The timeline runs on ticked time, so a pause does not hold back the tap that ends it.
  for (const InputEvent& e : input_.TakeDue(world_->unscaledTime(), [](const std::string& state) { return GameStateName() == state; }))
    Apply(e, taps_, joysticks_);
  // The bot acts after the timeline and is given the same tap list.
  if (bot_) bot_->Step(*world_, &taps_);
  world_->Tick(dt_);
}

}  // namespace app
