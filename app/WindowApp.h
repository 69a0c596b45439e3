#pragma once
#include <string>

#include "app/Options.h"

namespace app {

// The exit code when there is no display to open the window on, so scripts
// can fall back to a headless run.
constexpr int kExitNoDisplay = 3;

// Opens a window and plays. Without a display it says what to run instead
// and returns kExitNoDisplay. Returns the process exit code.
int RunWindow(const Options& o);
// The PNG the window shows as its icon (installed beside the data, else the
// source tree's copy); empty when neither is there.
std::string WindowIconFile();
// Renders offscreen and writes frame `o.frames` to a PNG.
int RunScreenshot(const Options& o);

}  // namespace app
