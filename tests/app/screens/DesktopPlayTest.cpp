// The desktop's own ways into the game's menus, on the real game scene:
// focus loss pauses a level, a gamepad's A taps the view's main button.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <tuple>
#include <utility>
#include <vector>

#include "app/Runner.h"
#include "app/ScriptedRun.h"
#include "app/WindowInput.h"
#include "app/WindowLoop.h"
#include "engine/Paths.h"
#include "engine/Prefs.h"
#include "framework/GameManager.h"
#include "framework/MenuManager.h"

namespace {

class DesktopPlay : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = std::filesystem::temp_directory_path() /
           ("crowdig_desktop_" + std::to_string(::getpid()) + "_" +
            ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::remove_all(dir_);
    engine::Paths::SetDataDir(dir_.string());
    engine::Prefs::Open(engine::Paths::Join(engine::Paths::DataDir(), "prefs.sqlite3"));
    app::RunOptions o;
    o.seconds = 30;
    run_ = std::make_unique<app::ScriptedRun>(o, app::InputTimeline());
    // The boot scene hands over to the game scene's main menu.
    StepTo(1.2);
    menus_ = engine::FindObjectOfType<Framework::MenuManager>();
    ASSERT_NE(menus_, nullptr);
    ASSERT_TRUE(Shown(menus_->mainView));
  }
  void TearDown() override {
    run_.reset();
    engine::Prefs::Close();
    engine::Paths::SetDataDir("");
    std::filesystem::remove_all(dir_);
  }
  void StepTo(double t) {
    while (run_->world().unscaledTime() < t - 1e-9) run_->Step();
  }
  void Play() {
    ASSERT_TRUE(app::TapPrimaryButton());
    run_->Step();
    ASSERT_EQ(app::GameStateName(), "InGame");
    ASSERT_TRUE(Shown(menus_->gameView));
  }
  static bool Shown(const engine::Ref<engine::GameObject>& v) { return v && v->activeInHierarchy(); }
  static bool Paused() { return Framework::GameManager::Instance()->IsPaused(); }

  std::filesystem::path dir_;
  std::unique_ptr<app::ScriptedRun> run_;
  Framework::MenuManager* menus_ = nullptr;
};

// Through the window loop as the desktop delivers it.
TEST_F(DesktopPlay, LosingFocusInALevelOpensThePausePanel) {
  SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
  ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_EVENTS), 0) << SDL_GetError();
  SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
  double now = 0;
  app::WindowLoop::Hooks hooks;
  hooks.focusLost = [] { app::PauseLevel(); };
  app::WindowLoop loop(hooks, [&] { return now; }, false);
  auto loseFocus = [&] {
    SDL_Event e{};
    e.type = SDL_WINDOWEVENT;
    e.window.event = SDL_WINDOWEVENT_FOCUS_LOST;
    ASSERT_EQ(SDL_PushEvent(&e), 1);
    loop.Pump();
  };

  loseFocus();
  EXPECT_TRUE(Shown(menus_->mainView)) << "the main menu has nothing to pause";
  EXPECT_FALSE(Shown(menus_->settingsView));

  Play();
  loseFocus();
  EXPECT_TRUE(Shown(menus_->settingsView));
  EXPECT_TRUE(Paused());
  EXPECT_FALSE(loop.suspended()) << "the loop keeps drawing the panel";

  loseFocus();
  run_->Step();
  EXPECT_TRUE(Shown(menus_->settingsView)) << "a second focus loss must not resume, as a second Escape would";
  EXPECT_TRUE(Paused());

  ASSERT_TRUE(app::TapPrimaryButton()) << "RESUME";
  EXPECT_TRUE(Shown(menus_->gameView));
  EXPECT_FALSE(Paused());
  SDL_QuitSubSystem(SDL_INIT_EVENTS);
}

TEST_F(DesktopPlay, AnOpenQuestionOrEndOfLevelIsNotPaused) {
  menus_->AskQuit();
  EXPECT_FALSE(app::PauseLevel());
  EXPECT_FALSE(Shown(menus_->settingsView));
  menus_->CancelQuit();
  Play();
  menus_->EnableView(menus_->failView);
  EXPECT_FALSE(app::PauseLevel()) << "the fail view waits for its own buttons";
  EXPECT_FALSE(Shown(menus_->settingsView));
}

// A tells the view on top to go on; a listener on each button counts its taps.
TEST_F(DesktopPlay, TheGamepadsATapsTheMainButtonOfTheViewOnTop) {
  const struct {
    const char* what;
    engine::Ref<engine::GameObject> Framework::MenuManager::*view;
    const char* button;  // null: A does nothing there
    bool askQuit;
  } cases[] = {
      {"main menu: Play", &Framework::MenuManager::mainView, "PlayButton", false},
      {"won: Next", &Framework::MenuManager::winView, "NextButton", false},
      {"failed: Retry", &Framework::MenuManager::failView, "RetryButton", false},
      {"paused: Resume", &Framework::MenuManager::settingsView, "ResumeButton", false},
      {"the quit question over the main menu", &Framework::MenuManager::mainView, nullptr, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const engine::Ref<engine::GameObject>& view = menus_->*c.view;
    menus_->EnableView(view);
    // The fail view brings its buttons in a moment after the hit.
    StepTo(run_->world().unscaledTime() + 0.6);
    if (c.askQuit) menus_->AskQuit();
    // Every button on screen counts its taps; their scene calls are set
    // aside so that only the views' state matters here.
    int tapped = 0;
    std::vector<std::tuple<engine::Button*, int, std::vector<engine::PersistentCall>>> buttons;
    for (engine::Button* b : engine::World::Current().FindObjectsOfType<engine::Button>()) {
      const bool wanted = c.button && b->gameObject().name() == c.button && b->transform().parent() == &view->transform();
      const int id = b->AddListener([&tapped, wanted] { tapped += wanted ? 1 : 100; });
      buttons.emplace_back(b, id, std::exchange(b->onClick, {}));
    }
    EXPECT_EQ(app::TapPrimaryButton(), c.button != nullptr);
    EXPECT_EQ(tapped, c.button ? 1 : 0) << "100 for each wrong button tapped";
    for (auto& [b, id, onClick] : buttons) {
      b->RemoveListener(id);
      b->onClick = std::move(onClick);
    }
    menus_->CancelQuit();
  }
}

}  // namespace
