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

}  // namespace app
