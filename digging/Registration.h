#pragma once

namespace digging {

// The trunk, its faces and the clippers that dig it.
// Called once at start (app/GameComponents.cpp for the game, a test's
// set-up for a test); a component type the scenes name is listed here.
void RegisterComponents();

}  // namespace digging
