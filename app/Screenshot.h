#pragma once
// Renders the game offscreen: the scene list runs headless for a number of
// frames under scripted input, then the last frame is drawn and read back.
#include <string>

#include <nlohmann/json.hpp>

#include "app/InputTimeline.h"
#include "app/Runner.h"
#include "engine/Math.h"
#include "engine/Reflect.h"
#include "engine/render/Image.h"

namespace app {

// --safe-area: a notch of 44 points, as on the phones that have one.
inline float FakeSafeAreaPixels(float pixelsPerPoint) { return 44.0f * pixelsPerPoint; }

struct ScreenshotRequest {
  RunOptions run;
  InputTimeline input;
  int frames = 120;
  engine::Vector2Int size{540, 960};
  bool fakeSafeArea = false;
};

struct Screenshot {
  std::string error;       // empty on success
  bool noContext = false;  // no GL context could be made (no EGL on this machine)
  engine::Image image;     // RGBA, opaque
  int sceneDrawCalls = 0, uiDrawCalls = 0;
  double renderMilliseconds = 0;  // drawing and reading back the frame
  engine::Json taps;              // as in the runner's report
};

// Uses the current GL context when there is one (tests keep theirs), else
// makes an offscreen context of `size` for the call.
Screenshot TakeScreenshot(ScreenshotRequest request);

}  // namespace app
