#pragma once

namespace gameplay {

// The crowd, its leader and what it meets on the track.
// Called once at start (app/GameComponents.cpp for the game, a test's
// set-up for a test); a component type the scenes name is listed here.
void RegisterComponents();

}  // namespace gameplay
