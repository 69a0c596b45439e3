// The benchmarks that load the game's scenes register its component types
// before main, as the program does at its start.
#include "app/GameComponents.h"

namespace {
[[maybe_unused]] const bool registered = (app::RegisterGameComponents(), true);
}  // namespace
