// crowdig: the game, its headless runner and its screenshot tool.
#include <cstdio>
#include <fstream>
#include <iostream>

#include "app/Options.h"
#include "app/Runner.h"
#include "app/WindowApp.h"
#include "engine/Log.h"
#include "engine/Paths.h"
#include "engine/Prefs.h"
#include "engine/World.h"
#include "framework/MenuManager.h"

namespace {

void OpenDataDir(const app::Options& o) {
  if (!o.dataDir.empty()) engine::Paths::SetDataDir(o.dataDir);
  const std::string dir = engine::Paths::DataDir();
  engine::Log::SetFile(engine::Paths::Join(dir, "crowdig.log"));
  engine::Prefs::Open(engine::Paths::Join(dir, "prefs.sqlite3"));
}

int RunHeadless(const app::Options& o) {
  app::InputTimeline input;
  if (!o.inputFile.empty()) input = app::InputTimeline::FromFile(o.inputFile);
  else if (o.demo) input = app::InputTimeline::Demo();
  const engine::Json report = app::Runner::Run(o.run, std::move(input));
  // Any text that still carries invalid UTF-8 is written with U+FFFD rather
  // than losing the whole report.
  const std::string text = report.dump(2, ' ', false, engine::Json::error_handler_t::replace) + "\n";
  if (o.reportFile.empty()) {
    std::fwrite(text.data(), 1, text.size(), stdout);
  } else {
    std::ofstream out(o.reportFile, std::ios::binary);
    if (!out) {
      std::fprintf(stderr, "crowdig: cannot write the report to %s; check the directory exists\n", o.reportFile.c_str());
      return 1;
    }
    out << text;
  }
  return 0;
}

int Validate(const app::Options& o) {
  engine::World world(o.run.assetDir.empty() ? std::string(CROWDIG_ASSET_DIR) : o.run.assetDir);
  world.LoadSceneList();
  int bad = 0;
  for (int i = 0; i < static_cast<int>(world.sceneList().size()); ++i)
    for (const auto& e : world.ValidateScene(i)) {
      std::fprintf(stderr, "%s\n", e.c_str());
      ++bad;
    }
  if (bad == 0) std::printf("all %zu scenes are valid\n", world.sceneList().size());
  return bad == 0 ? 0 : 2;
}

}  // namespace

int main(int argc, char** argv) {
  app::Options o;
  try {
    o = app::ParseOptions(argc, argv);
  } catch (const std::invalid_argument& e) {
    if (*e.what()) std::fprintf(stderr, "crowdig: %s\n", e.what());
    std::fputs(app::Usage(), stderr);
    return *e.what() ? 2 : 0;
  }
  engine::Log::SetQuiet(!o.verbose);
  try {
    OpenDataDir(o);
    Framework::MenuManager::SetDebugControls(o.run.debug);
    switch (o.mode) {
      case app::Options::Mode::Validate: return Validate(o);
      case app::Options::Mode::Headless: return RunHeadless(o);
      case app::Options::Mode::Screenshot: return app::RunScreenshot(o);
      case app::Options::Mode::Window: return app::RunWindow(o);
    }
  } catch (const engine::SceneLoadError& e) {
    std::fprintf(stderr, "crowdig: the scene files have problems; nothing was run:\n%s\n", e.what());
    return 2;
  } catch (const std::exception& e) {
    std::fprintf(stderr, "crowdig: %s\n", e.what());
    return 1;
  }
  return 0;
}
