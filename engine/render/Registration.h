#pragma once

namespace engine::render {

// The renderer's components: meshes, cameras, lights, particles, 3D text, animation.
// Called once at start (app/GameComponents.cpp for the game, a test's
// set-up for a test); a component type the scenes name is listed here.
void RegisterComponents();

}  // namespace engine::render
