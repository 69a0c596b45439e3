#pragma once

namespace engine::audio {

// The sound backend's one component: an audio source on an object.
// Called once at start (app/GameComponents.cpp for the game, a test's
// set-up for a test); a component type the scenes name is listed here.
void RegisterComponents();

}  // namespace engine::audio
