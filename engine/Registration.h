#pragma once

namespace engine {

// The engine core's components: the UI, the colliders, the joystick.
// Called once at start (app/GameComponents.cpp for the game, a test's
// set-up for a test); a component type the scenes name is listed here.
void RegisterComponents();

}  // namespace engine
