#pragma once
// A simple player for headless runs: it steers the leader into the lane
// that stays clear of the hazards ahead, a moving one where it will be while
// the leader passes it. It ignores traps, gates and food: it only has to
// survive. Used to check that every level can be won, and to drive long
// unattended runs.
#include <optional>
#include <string>

#include "engine/World.h"

namespace app {

class SteeringBot {
 public:
  // Joystick deflection for this frame, or nothing when there is no leader.
  static std::optional<float> Decide(const engine::World& world);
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
  double nextTap_ = 1.5;  // the boot scene hands over after 1 s
};

}  // namespace app
