#pragma once
#include "app/Options.h"

namespace app {

// Opens a window and plays; falls back to the headless demo when the machine
// has no display. Returns the process exit code.
int RunWindow(const Options& o);
// Renders offscreen and writes frame `o.frames` to a PNG.
int RunScreenshot(const Options& o);

}  // namespace app
