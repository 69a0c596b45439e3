// crowdig in a browser page: the window's game, its frames driven by the
// page's animation frames and its save kept in the browser's IndexedDB.
//
// The page (web/index.html) passes its URL parameters as command-line
// options, preloads the data into /share/crowdig and calls the exported
// crowdig_* functions below for what only the page sees: the page being
// hidden or shown again, and the state its tests read.
#include <emscripten.h>

#include <SDL2/SDL.h>

#include <cstdio>
#include <memory>
#include <stdexcept>
#include <string>

#include "app/GameComponents.h"
#include "app/Options.h"
#include "app/Runner.h"
#include "app/SteeringBot.h"
#include "app/WindowApp.h"
#include "app/WindowInput.h"
#include "app/WindowLoop.h"
#include "engine/Input.h"
#include "engine/Log.h"
#include "engine/Paths.h"
#include "engine/Prefs.h"
#include "engine/UI.h"
#include "engine/World.h"
#include "engine/audio/AudioService.h"
#include "framework/MenuManager.h"

namespace {

// The browser's storage is mounted here and copied to and from IndexedDB.
constexpr const char* kSaveDir = "/save";

// The page keeps one game for its whole life; these are the only globals of
// the web build, reached from the browser's callbacks.
struct Page {
  app::Options options;
  std::unique_ptr<app::WindowSession> session;
  long long syncedChanges = 0;  // the store's change count at the last copy
  bool syncing = false;         // a copy to IndexedDB is under way
  bool syncAgain = false;       // a save came while it was
  bool storageBroken = false;   // told the player once already
  std::string state;            // crowdig_state's text, kept for the caller
};
Page& ThePage() {
  static Page page;
  return page;
}

void ShowNotice(const std::string& text) {
  EM_ASM({ if (Module.crowdigNotice) Module.crowdigNotice(UTF8ToString($0)); }, text.c_str());
}

void StorageFailed(const std::string& what) {
  Page& page = ThePage();
  // Once: every later save fails the same way.
  if (page.storageBroken) return;
  page.storageBroken = true;
  engine::Log::Warning("crowdig: " + what + "; progress is kept only while the page stays open");
  ShowNotice("Progress cannot be saved in this browser (private window or storage full). You can keep playing.");
}

// Copies the save folder to IndexedDB. One copy at a time: a save made
// while one runs is copied when it ends.
void SyncSave() {
  Page& page = ThePage();
  if (page.syncing) {
    page.syncAgain = true;
    return;
  }
  page.syncing = true;
  page.syncedChanges = engine::Prefs::ChangeCount();
  EM_ASM({
    FS.syncfs(false, function(err) { Module._crowdig_synced(err ? 1 : 0); });
  });
}

void Frame() {
  Page& page = ThePage();
  if (!page.session) return;
  bool more = false;
  try {
    more = page.session->Frame();
  } catch (const std::exception& e) {
    engine::Log::Error(std::string("crowdig: ") + e.what());
  }
  // Every save reaches the browser's storage in the frame it was made.
  if (engine::Prefs::ChangeCount() != page.syncedChanges) SyncSave();
  if (more) return;
  emscripten_cancel_main_loop();
  page.session.reset();
  engine::Prefs::Close();
  SyncSave();
  EM_ASM({ if (Module.crowdigEnded) Module.crowdigEnded(); });
}

void PushWindowEvent(Uint8 event) {
  SDL_Event e{};
  e.type = SDL_WINDOWEVENT;
  e.window.event = event;
  SDL_PushEvent(&e);
}

}  // namespace

extern "C" {

// The save folder has been read back from IndexedDB (failed != 0: it could
// not be, as in a private window): open the store and start the game.
EMSCRIPTEN_KEEPALIVE void crowdig_start(int failed) {
  Page& page = ThePage();
  if (failed) StorageFailed("cannot read the saved game from the browser's storage");
  engine::Paths::SetDataDir(kSaveDir);
  // The log stays in memory: copying it to IndexedDB with every line would
  // cost more than it is worth.
  engine::Log::SetFile("/tmp/crowdig.log");
  engine::Prefs::Open(engine::Paths::Join(kSaveDir, "prefs.sqlite3"));
  page.syncedChanges = engine::Prefs::ChangeCount();
  int exitCode = 0;
  try {
    page.session = app::WindowSession::Open(page.options, &exitCode);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "crowdig: %s\n", e.what());
  }
  if (!page.session) {
    EM_ASM({ if (Module.crowdigFailed) Module.crowdigFailed(); });
    return;
  }
  // A phone's browser buzzes through the Vibration API; a desktop browser
  // has the function too but nothing to move, so only touch screens count.
  const bool vibrates = EM_ASM_INT({
    return (typeof navigator.vibrate === 'function' && window.matchMedia &&
            window.matchMedia('(pointer: coarse)').matches) ? 1 : 0;
  });
  if (vibrates)
    page.session->input().SetBuiltInVibrator(
        [](int ms) { return EM_ASM_INT({ return navigator.vibrate($0) ? 1 : 0; }, ms) != 0; });
  EM_ASM({ if (Module.crowdigStarted) Module.crowdigStarted(); });
  // 0: the browser's own frame rate (requestAnimationFrame).
  emscripten_set_main_loop(Frame, 0, 0);
}

EMSCRIPTEN_KEEPALIVE void crowdig_synced(int failed) {
  Page& page = ThePage();
  page.syncing = false;
  if (failed) StorageFailed("cannot write the saved game to the browser's storage");
  if (!page.syncAgain && engine::Prefs::ChangeCount() == page.syncedChanges) return;
  page.syncAgain = false;
  SyncSave();
}

// The page is hidden (tab switched, screen off, closing): the browser stops
// the animation frames at once, so the sound stops here and the save is
// copied now; the game itself suspends on the event at its next frame.
EMSCRIPTEN_KEEPALIVE void crowdig_page_hidden() {
  engine::AudioService::Get().SetSuspended(true);
  PushWindowEvent(SDL_WINDOWEVENT_HIDDEN);
  SyncSave();
}

EMSCRIPTEN_KEEPALIVE void crowdig_page_shown() { PushWindowEvent(SDL_WINDOWEVENT_SHOWN); }

// The game's state as JSON for the page's tests: the runner report's game
// fields, the clocks and the cost of the frames drawn.
EMSCRIPTEN_KEEPALIVE const char* crowdig_state() {
  Page& page = ThePage();
  engine::Json s = engine::Json::object();
  if (page.session) {
    app::AddGameStateReport(s);
    const engine::World& w = page.session->world();
    s["time"] = w.time();
    s["unscaledTime"] = w.unscaledTime();
    s["frame"] = w.frameCount();
    s["suspended"] = page.session->loop().suspended();
    const app::FrameFigures& f = page.session->figures();
    s["framesDrawn"] = f.frames;
    s["frameMsMean"] = f.MeanMs();
    s["frameMsWorst"] = f.worstMs;
  }
  s["storageBroken"] = page.storageBroken;
  s["saveChanges"] = engine::Prefs::ChangeCount();
  page.state = s.dump(-1, ' ', false, engine::Json::error_handler_t::replace);
  return page.state.c_str();
}

// The button a player would tap next between levels (Play, Next, Retry)
// and its centre in page pixels, so a test can touch it where it is drawn;
// {} when there is none.
EMSCRIPTEN_KEEPALIVE const char* crowdig_menu_button() {
  Page& page = ThePage();
  engine::Json b = engine::Json::object();
  if (page.session) {
    const engine::World& w = page.session->world();
    const std::string path = app::SteeringBot::MenuButtonToTap(w);
    const engine::GameObject* g = path.empty() ? nullptr : w.FindByPath(path);
    const engine::UIRect* r = g ? g->GetComponent<engine::UIRect>() : nullptr;
    if (r) {
      const engine::Rect rect = r->WorldRect(engine::Input::screenSize());
      const engine::Vector2 c = page.session->input().WindowPoint({rect.x + rect.w / 2, rect.y + rect.h / 2});
      b = {{"path", path}, {"x", c.x}, {"y", c.y}};
    }
  }
  page.state = b.dump(-1, ' ', false, engine::Json::error_handler_t::replace);
  return page.state.c_str();
}

}  // extern "C"

int main(int argc, char** argv) {
  app::RegisterGameComponents();
  Page& page = ThePage();
  try {
    page.options = app::ParseOptions(argc, argv);
  } catch (const std::invalid_argument& e) {
    std::fprintf(stderr, "crowdig: %s (ignored; the page plays with the defaults)\n", e.what());
  }
  page.options.mode = app::Options::Mode::Window;
  engine::Log::SetQuiet(!page.options.verbose);
  page.options.run.assetDir = engine::Paths::AssetDir();
  Framework::MenuManager::SetDebugControls(page.options.run.debug);
  // The saved game is read back from IndexedDB before anything opens it.
  EM_ASM(
      {
        var dir = UTF8ToString($0);
        FS.mkdir(dir);
        try {
          FS.mount(IDBFS, {}, dir);
        } catch (e) {
          Module._crowdig_start(1);
          return;
        }
        FS.syncfs(true, function(err) { Module._crowdig_start(err ? 1 : 0); });
      },
      kSaveDir);
  // The runtime stays alive after main: the page's callbacks go on.
  return 0;
}
