// crowdig: the game, its headless runner and its screenshot tool.
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <optional>

#include "app/GameComponents.h"
#include "app/Options.h"
#include "app/Runner.h"
#include "app/WindowApp.h"
#include "engine/Log.h"
#include "engine/Paths.h"
#include "engine/Prefs.h"
#include "engine/World.h"
#include "framework/MenuManager.h"

namespace {

// A folder of its own for a run that only checks or measures, removed when
// the run ends.
class ScratchDataDir {
 public:
  ScratchDataDir() {
    std::error_code ec;
    std::string pattern = (std::filesystem::temp_directory_path(ec) / "crowdig-XXXXXX").string();
    if (ec) pattern = "/tmp/crowdig-XXXXXX";
    if (mkdtemp(pattern.data())) path_ = pattern;
  }
  ~ScratchDataDir() {
    if (path_.empty()) return;
    // The store and the log are closed first so that nothing writes into
    // the folder once it is gone.
    engine::Prefs::Close();
    engine::Log::SetFile("");
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
  }
  ScratchDataDir(const ScratchDataDir&) = delete;
  ScratchDataDir& operator=(const ScratchDataDir&) = delete;
  const std::string& path() const { return path_; }

 private:
  std::string path_;
};

// Only a played game keeps the player's data by default: headless runs,
// screenshots and validation start from nothing and leave nothing behind,
// unless --data-dir or CROWDIG_DATA_DIR names a folder.
bool UsesScratchData(const app::Options& o) {
  if (o.mode == app::Options::Mode::Window || !o.dataDir.empty()) return false;
  const char* env = std::getenv("CROWDIG_DATA_DIR");
  return !(env && *env);
}

void OpenDataDir(const app::Options& o, const std::string& scratch) {
  if (!o.dataDir.empty()) engine::Paths::SetDataDir(o.dataDir);
  else if (!scratch.empty()) engine::Paths::SetDataDir(scratch);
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

// The read-only data the mode needs, or a message saying what is missing and
// what to do; without it the game would run with nothing to show.
std::string MissingData(const app::Options& o, bool assetsGiven) {
  const bool draws = o.mode == app::Options::Mode::Window || o.mode == app::Options::Mode::Screenshot;
  const struct {
    const char* name;
    std::string dir;
    bool needed;
  } folders[] = {
      {"assets", o.run.assetDir, true},
      {"shaders", engine::Paths::ShaderDir(), draws},
#ifdef CROWDIG_FONT_DIR
      {"fonts", engine::Paths::DataFolder("fonts", CROWDIG_FONT_DIR), draws},
#endif
  };
  for (const auto& f : folders) {
    std::error_code ec;
    // Not needed by this mode, or there.
    if (!f.needed || (!f.dir.empty() && std::filesystem::is_directory(f.dir, ec))) continue;
    if (assetsGiven && f.dir == o.run.assetDir)
      return "the --assets folder " + f.dir + " does not exist; check the path";
    const std::string installed = engine::Paths::InstalledDataFolder(f.name);
    return std::string("cannot find the game's ") + f.name + " folder (looked for " +
           (installed.empty() ? std::string("share/crowdig beside the executable") : installed) +
           " and the build's own copy); reinstall crowdig with cmake --install, or run it from its build folder";
  }
  return {};
}

int Validate(const app::Options& o) {
  engine::World world(o.run.assetDir);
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
  app::RegisterGameComponents();
  app::Options o;
  try {
    o = app::ParseOptions(argc, argv);
  } catch (const std::invalid_argument& e) {
    std::fprintf(stderr, "crowdig: %s\nrun crowdig --help for the options\n", e.what());
    return 2;
  }
  if (o.help) {
    std::fputs(app::Usage(), stdout);
    return 0;
  }
  if (o.version) {
    std::printf("%s\n", app::Version());
    return 0;
  }
  engine::Log::SetQuiet(!o.verbose);
  const bool assetsGiven = !o.run.assetDir.empty();
  if (!assetsGiven) o.run.assetDir = engine::Paths::AssetDir();
  if (const std::string missing = MissingData(o, assetsGiven); !missing.empty()) {
    std::fprintf(stderr, "crowdig: %s\n", missing.c_str());
    return 1;
  }
  std::optional<ScratchDataDir> scratch;
  if (UsesScratchData(o)) {
    scratch.emplace();
    if (scratch->path().empty()) {
      std::fprintf(stderr, "crowdig: cannot create a temporary data folder; pass --data-dir DIR\n");
      return 1;
    }
  }
  try {
    OpenDataDir(o, scratch ? scratch->path() : std::string());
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
