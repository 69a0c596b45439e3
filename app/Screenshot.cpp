/*
 * Plays a scripted run for a number of frames, then draws the world once into an offscreen target
 * and reads the pixels back. TakeScreenshot does the rendering and hands back picture, figures or
 * error in one struct; RunScreenshot wraps it for the command line, writes the PNG and picks the
 * exit code. The order of the local objects matters: the GL context is declared before everything
 * that uses it, so it is destroyed last.
 */
#include "app/Screenshot.h"

#include <chrono>
#include <cstdio>
#include <memory>

#include "app/ScriptedRun.h"
#include "app/WindowApp.h"
#include "engine/Input.h"
#include "engine/render/GraphicsContext.h"
#include "engine/render/RenderTexture.h"
#include "engine/render/Renderer.h"
#include "engine/render/SceneRenderer.h"
#include "engine/render/UiRenderer.h"

namespace app {

// Drawing problems come back in shot.error, while an invalid scene list still throws from the
// ScriptedRun constructor.
Screenshot TakeScreenshot(ScreenshotRequest req) {
  Screenshot shot;
  std::unique_ptr<engine::GraphicsContext> own;
  // A context that is already current is used as it is and stays with its owner; own remains null
  // then.
  if (!engine::GraphicsContext::Current()) {
    own = engine::GraphicsContext::CreateOffscreen(req.size.x, req.size.y, &shot.error);
    if (!own) {
      shot.noContext = true;
      shot.error = "no offscreen GL context (" + shot.error + "); install the Mesa EGL packages of tools/packages.txt";
      return shot;
    }
  }
  // The renderer exists while the scenes run so that cuts are painted into
  // the trunks' face masks as they happen.
  engine::Renderer renderer;
  ScriptedRun run(req.run, std::move(req.input));
  run.world().Lend(&renderer);  // the world goes first, so nothing is left holding it
  engine::Input::SetScreenSize(engine::Vector2(req.size));
  // At one pixel per point the notch is 44 pixels high. The UI drawing below is given the same
  // figure, and the two must agree.
  engine::Input::SetSafeAreaTop(req.fakeSafeArea ? FakeSafeAreaPixels(1.0f) : 0.0f);
  // If the game quits early, the picture shows the state after the last frame that ran.
  for (int f = 0; f < req.frames && !run.world().quitRequested(); ++f) run.Step();
  // Stored before any drawing, so the error returns below still carry the taps.
  shot.taps = run.taps();

  // The time covers setting up the drawers and the target as well as drawing and reading back, but
  // not the simulated frames.
  const auto start = std::chrono::steady_clock::now();
  engine::SceneRenderer scene(renderer);
  engine::UiRenderer ui(renderer);
  engine::RenderTexture target(req.size.x, req.size.y, engine::TextureFormat::RGBA8, true);
  if (!target.Create()) {
    shot.error = "the GL driver refused a " + std::to_string(req.size.x) + "x" + std::to_string(req.size.y) +
                 " colour target; try a smaller size";
    return shot;
  }
  // The target is local to this call, so the previous one is put back before returning; otherwise
  // a destroyed target would stay active.
  engine::RenderTexture* previous = engine::RenderTexture::Active();
  engine::RenderTexture::SetActive(&target);
  renderer.BeginFrame();
  shot.sceneDrawCalls = scene.Draw(run.world(), req.size);
  shot.uiDrawCalls = ui.Draw(run.world(), req.size, req.fakeSafeArea ? FakeSafeAreaPixels(1.0f) : 0.0f);
  // Reads from the active target, so it must come before the previous one is restored.
  shot.image = engine::RenderTexture::ReadActivePixels(0, 0, req.size.x, req.size.y, engine::TextureFormat::RGBA8);
  engine::RenderTexture::SetActive(previous);
  // A shader that did not load leaves its objects out; a picture without
  // them is not a screenshot of the game.
  if (const std::string bad = renderer.shaders().FirstError(); !bad.empty()) {
    shot.error = bad + "; the shaders folder is " + renderer.shaders().directory() +
                 " (reinstall crowdig or run it from its build folder)";
    return shot;
  }
  shot.renderMilliseconds = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
  // Blended UI leaves alpha below one; a screenshot is opaque.
  for (size_t i = 3; i < shot.image.pixels().size(); i += 4) shot.image.pixels()[i] = 255;
  return shot;
}

int RunScreenshot(const Options& o) {
  ScreenshotRequest req;
  req.run = o.run;
  // An input file wins over the demo. With neither, the timeline stays empty and the scenes run
  // without scripted input.
  if (!o.inputFile.empty()) req.input = InputTimeline::FromFile(o.inputFile);
  else if (o.demo) req.input = InputTimeline::Demo();
  req.frames = o.frames;
  req.fakeSafeArea = o.fakeSafeArea;
  const Screenshot shot = TakeScreenshot(std::move(req));
  if (!shot.error.empty()) {
    std::fprintf(stderr, "crowdig: cannot take the screenshot: %s\n", shot.error.c_str());
    // Exit code 3 lets a caller tell a machine that has no GL context from other failures, which
    // give 1.
    return shot.noContext ? 3 : 1;
  }
  std::string error;
  if (!shot.image.WritePNG(o.screenshotFile, &error)) {
    std::fprintf(stderr, "crowdig: cannot write %s: %s; check the directory exists\n", o.screenshotFile.c_str(), error.c_str());
    return 1;
  }
  std::printf("%s: %dx%d after %d frames, %d draw calls (scene %d, UI %d), drawn in %.1f ms\n", o.screenshotFile.c_str(),
              shot.image.width(), shot.image.height(), o.frames, shot.sceneDrawCalls + shot.uiDrawCalls,
              shot.sceneDrawCalls, shot.uiDrawCalls, shot.renderMilliseconds);
  return 0;
}

}  // namespace app
