#pragma once
// A simple player for headless runs: it steers the leader into the lane
// that stays clear of the hazards ahead, a moving one where it will be while
// the leader passes it. It ignores traps, gates and food: it only has to
// survive. Used to check that every level can be won, and to drive long
// unattended runs.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "engine/Joystick.h"
#include "engine/Physics.h"
#include "engine/World.h"

class HazardMover;
class PlayerControl;

namespace app {

class SteeringBot {
 public:
  // Between attempts: the first of Next, Retry and Play that can be tapped
  // now, as a player would, or nothing.
  static std::string MenuButtonToTap(const engine::World& world);
};

// The bot as a player: steers while a level is played and taps on through
// the menus between levels, a moment after each appears. The headless runner
// and a window started with --bot share it.
class BotPlayer {
 public:
  // One frame's decisions, made before the world ticks. Taps are appended to
  // `taps` when given.
  void Step(engine::World& world, engine::Json* taps);

 private:
  // Joystick deflection for this frame, or nothing when there is no leader.
  std::optional<float> Decide(const engine::World& world);
  // The objects the bot reads every frame, looked up again only when the
  // world's objects change: a steady frame searches no scene.
  void Refresh(const engine::World& world);

  double nextTap_ = 1.5;  // the boot scene hands over after 1 s
  const engine::World* world_ = nullptr;
  std::uint64_t version_ = 0;
  engine::Ref<engine::GameObject> leader_;
  engine::Ref<PlayerControl> control_;
  bool leaderMissing_ = false;  // none was found for these objects
  struct Hazard {
    engine::Ref<engine::BoxCollider> box;
    engine::Ref<HazardMover> mover;  // on the box's object or a parent; null for a fixed hazard
  };
  std::vector<Hazard> hazards_;
  std::vector<engine::BoxCollider*> boxes_;
  std::vector<engine::Joystick*> joysticks_;  // the world keeps the answer between changes
  struct Span {
    float x0, x1, z;
  };
  std::vector<Span> ahead_;
};

}  // namespace app
