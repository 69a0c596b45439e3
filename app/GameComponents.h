#pragma once

namespace app {

// Registers every component type the game's scenes may name, library by
// library; the program and every test that loads game scenes call it once
// before the first scene (again is harmless).
void RegisterGameComponents();

}  // namespace app
