#pragma once

namespace presentation {

// Sound, effects, deformers and the small scene behaviours.
// Called once at start (app/GameComponents.cpp for the game, a test's
// set-up for a test); a component type the scenes name is listed here.
void RegisterComponents();

}  // namespace presentation
