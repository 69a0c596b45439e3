// The headless runner end to end: real scene list, scripted input, report.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "app/Options.h"
#include "app/Runner.h"
#include "app/ScriptedRun.h"
#include "engine/Paths.h"
#include "engine/Prefs.h"
#include "engine/UI.h"
#include "framework/DataManager.h"
#include "framework/GameManager.h"
#include "framework/MenuManager.h"
#include "framework/PlayerGameProfile.h"
#include "gameplay/PlayerControl.h"

namespace {

class RunnerFlow : public ::testing::Test {
 protected:
  void SetUp() override { UseFreshDataDir("a"); }
  void TearDown() override {
    engine::Prefs::Close();
    engine::Paths::SetDataDir("");
    for (const auto& d : dirs_) std::filesystem::remove_all(d);
  }
  void UseFreshDataDir(const std::string& tag) {
    const auto d = std::filesystem::temp_directory_path() /
                   ("crowdig_runner_" + std::to_string(::getpid()) + "_" +
                    ::testing::UnitTest::GetInstance()->current_test_info()->name() + "_" + tag);
    std::filesystem::remove_all(d);
    dirs_.push_back(d);
    UseDataDir(d.string());
  }
  static void UseDataDir(const std::string& d) {
    engine::Paths::SetDataDir(d);
    engine::Prefs::Open(engine::Paths::Join(engine::Paths::DataDir(), "prefs.sqlite3"));
  }
  static engine::Json Run(app::InputTimeline input, double seconds = 11, bool debug = false) {
    app::RunOptions o;
    o.seconds = seconds;
    o.debug = debug;
    return app::Runner::Run(o, std::move(input));
  }
  // The demo scores through the debug control.
  static engine::Json RunDemo() { return Run(app::InputTimeline::Demo(), 11, true); }
  std::vector<std::filesystem::path> dirs_;
};

// First start -> Play -> debug score until the level is won -> Next.
TEST_F(RunnerFlow, DemoWinsLevelOneAndShowsLevelTwo) {
  const engine::Json r = RunDemo();
  EXPECT_EQ(r["scene"], "scenes/game.json");
  EXPECT_EQ(r["gameState"], "NotInGame");
  EXPECT_EQ(r["currentLevel"], 2);
  EXPECT_EQ(r["views"]["mainView"], true) << "the reloaded scene opens on the main view";
  EXPECT_EQ(r["views"]["winView"], false);
  const std::string saved = r["GameData"].get<std::string>();
  EXPECT_NE(saved.find("\"currentLevel\":2,"), std::string::npos) << saved;
  EXPECT_EQ(r["NotFirstSession"], 1);
  for (const auto& tap : r["inputs"]) EXPECT_TRUE(tap["delivered"].get<bool>()) << tap.dump();
  EXPECT_TRUE(r["log"].empty()) << r["log"].dump(1);
}

TEST_F(RunnerFlow, FreshProfileIsStoredByteForByte) {
  const engine::Json r = Run(app::InputTimeline(), 2);
  EXPECT_EQ(r["GameData"],
            "{\"currentLevel\":1,\"bestScore\":0,\"coins\":0,\"currentAdCycle\":1,\"unlockedShopItemsType_1\":[0],"
            "\"unlockedShopItemsType_2\":[0],\"activeShopItemIndex\":0,\"activeShopItemType_1_Index\":0,"
            "\"activeShopItemType_2_Index\":0,\"activeThemeIndex\":0,\"currentLevelsCycleData\":{\"cycleName\":\"Cycle A\","
            "\"cycleIndex\":0,\"levelNumbers\":[1,2,3]},\"progressToReward\":0}");
  EXPECT_EQ(r["labels"]["bestScoreLabel"], "BEST: 0");
  EXPECT_EQ(r["labels"]["currencyLabel"], "0");
}

TEST_F(RunnerFlow, SameSeedAndInputGiveTheSameReport) {
  const std::string first = RunDemo().dump();
  UseFreshDataDir("b");
  const std::string second = RunDemo().dump();
  EXPECT_EQ(first, second);
}

TEST_F(RunnerFlow, ProgressSurvivesARestart) {
  RunDemo();
  engine::Prefs::Close();  // as if the process ended
  UseDataDir(engine::Paths::DataDir());
  const engine::Json r = Run(app::InputTimeline(), 2);
  EXPECT_EQ(r["currentLevel"], 2);
  EXPECT_EQ(r["NotFirstSession"], 1);
}

TEST(InputTimelineFile, BadEventsNameTheFileAndEvent) {
  const struct {
    const char* json;
    const char* expected;
  } cases[] = {
      {R"({"events": [{"tap": "X"}]})", "in.json: events[0]: each event needs a number \"t\""},
      {R"({"events": [{"t": 1, "key": "Enter"}]})", "events[0]: \"key\" must be one of"},
      {R"({"events": [{"t": 1}, {"t": 2, "joystick": "left"}]})", "events[0]: an event needs one of"},
      {R"([1, 2])", "in.json: expected {\"events\""},
      {R"({"events": [{"t": 1, "touch": {"finger": "a", "phase": "Began", "x": 1, "y": 2}}]})",
       "in.json: events[0]: \"finger\" takes a finger number, 0 or above, got \"a\""},
      {R"({"events": [{"t": 1, "touch": {"finger": -1, "phase": "Began", "x": 1, "y": 2}}]})", "in.json: events[0]: \"finger\""},
      {R"({"events": [{"t": 0, "tap": "X"}, {"t": 1, "key": "Space", "down": "yes"}]})", "in.json: events[1]: \"down\" takes true or false, got \"yes\""},
  };
  for (const auto& c : cases) {
    try {
      app::InputTimeline::FromJson(engine::Json::parse(c.json), "in.json");
      ADD_FAILURE() << c.json << " was accepted";
    } catch (const std::runtime_error& e) {
      EXPECT_NE(std::string(e.what()).find(c.expected), std::string::npos) << e.what();
    }
  }
}

}  // namespace

namespace {

// Every authored level can be won: the steering bot plays each one from a
// profile whose cycle starts with it.
class EveryLevel : public RunnerFlow, public ::testing::WithParamInterface<int> {};

TEST_P(EveryLevel, TheBotWinsIt) {
  Framework::PlayerGameProfile profile;
  profile.currentLevelsCycleData = {"Check", 0, {GetParam(), 1, 2}};
  Framework::DataManager::SetPlayerGameProfileData(profile);
  app::RunOptions o;
  o.seconds = 45;
  o.bot = true;
  const engine::Json r = app::Runner::Run(o, app::InputTimeline());
  // The bot taps Next only on the win view and Retry only on the fail view.
  std::vector<std::string> menuTaps;
  for (const auto& tap : r["inputs"])
    if (tap["tap"] != "Canvas/MainView/PlayButton") menuTaps.push_back(tap["tap"]);
  ASSERT_FALSE(menuTaps.empty()) << "level " << GetParam() << " never ended; leader at z " << r["leader"][2];
  EXPECT_EQ(menuTaps[0], "Canvas/WinView/NextButton") << "level " << GetParam() << " was lost; leader at " << r["leader"];
  EXPECT_GE(r["currentLevel"].get<int>(), 2);
}

INSTANTIATE_TEST_SUITE_P(Levels, EveryLevel, ::testing::Range(1, 13));

// The first level teaches by itself: a player who taps Play and never
// touches the stick still reaches the finish and wins.
TEST_F(RunnerFlow, LevelOneIsWonHandsOff) {
  const engine::Json r = Run(app::InputTimeline::FromJson(
      {{"events", {{{"t", 1.5}, {"tap", "Canvas/MainView/PlayButton"}}}}}, "hands-off"), 30);
  EXPECT_EQ(r["currentLevel"], 2) << "leader at z " << r["leader"][2];
  EXPECT_EQ(r["views"]["winView"], true);
  EXPECT_EQ(r["views"]["failView"], false);
}

}  // namespace

namespace {

// A played level (physics, contacts, cuts, crowd) is as repeatable as the menus.
TEST_F(RunnerFlow, ABotPlayedRunRepeatsExactly) {
  app::RunOptions o;
  o.seconds = 40;
  o.bot = true;
  const std::string first = app::Runner::Run(o, app::InputTimeline()).dump();
  UseFreshDataDir("b");
  const std::string second = app::Runner::Run(o, app::InputTimeline()).dump();
  EXPECT_EQ(first, second);
  EXPECT_GT(engine::Json::parse(first)["cuts"].get<int>(), 0) << "the bot's run dug nothing";
}

// The cut counter stands still in the menu (the bot run above shows it moving in play).
TEST_F(RunnerFlow, NoCutsAreCountedInTheMenu) { EXPECT_EQ(Run(app::InputTimeline(), 3)["cuts"], 0); }

}  // namespace

namespace {

app::InputTimeline Timeline(const engine::Json& events) { return app::InputTimeline::FromJson({{"events", events}}, "test"); }

// Steps a scripted run of the real game up to a ticked time.
class PausedRun : public RunnerFlow {
 protected:
  void Start(const engine::Json& events, bool debug = false) {
    app::RunOptions o;
    o.seconds = 30;
    o.debug = debug;
    run_ = std::make_unique<app::ScriptedRun>(o, Timeline(events));
  }
  void StepTo(double t) {
    while (run_->world().unscaledTime() < t - 1e-9) run_->Step();
  }
  engine::Vector3 Leader() { return engine::FindObjectOfType<PlayerControl>()->transform().position(); }
  bool Shown(const std::string& path) {
    const engine::GameObject* g = run_->world().FindByPath(path);
    return g && g->activeInHierarchy();
  }
  void TearDown() override {
    run_.reset();
    Framework::MenuManager::SetDebugControls(false);
    RunnerFlow::TearDown();
  }
  std::unique_ptr<app::ScriptedRun> run_;
};

engine::Json Tap(double t, const char* path) { return {{"t", t}, {"tap", path}}; }
engine::Json Escape(double t) {
  return engine::Json::array({{{"t", t}, {"key", "Escape"}, {"down", true}}, {{"t", t + 0.05}, {"key", "Escape"}, {"down", false}}});
}

// A level paused for a long stretch with the stick held hard over: nothing
// moves, nothing fails, and the level carries on from the same spot.
TEST_F(PausedRun, PauseFreezesTheLeaderAndResumeCarriesOn) {
  const struct {
    const char* name;
    engine::Json pause, resume;  // events at 3.0 and 9.0
  } cases[] = {
      {"HudButton", engine::Json::array({Tap(3.0, "Canvas/GameView/PauseButton")}),
       engine::Json::array({Tap(9.0, "Canvas/SettingsView/ResumeButton")})},
      {"Escape", Escape(3.0), Escape(9.0)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    UseFreshDataDir(c.name);
    engine::Json events = engine::Json::array({Tap(1.5, "Canvas/MainView/PlayButton"), {{"t", 2.0}, {"joystick", -1}}});
    for (const auto& e : c.pause) events.push_back(e);
    for (const auto& e : c.resume) events.push_back(e);
    Start(events);
    StepTo(3.1);
    ASSERT_TRUE(Shown("Canvas/SettingsView"));
    const engine::Vector3 at = Leader();
    const double gameTime = run_->world().time();
    StepTo(8.9);
    EXPECT_EQ(app::GameStateName(), "InGame") << "the level ended behind the pause panel";
    EXPECT_EQ(Leader(), at) << "the leader moved while paused";
    EXPECT_EQ(run_->world().time(), gameTime);
    StepTo(9.6);
    EXPECT_TRUE(Shown("Canvas/GameView"));
    EXPECT_FALSE(Shown("Canvas/SettingsView"));
    EXPECT_EQ(app::GameStateName(), "InGame");
    EXPECT_GT(Leader().z, at.z) << "the level did not carry on";
    EXPECT_EQ(Leader().x, at.x) << "the stick held before the pause kept steering after it";
    for (const auto& tap : run_->taps()) EXPECT_TRUE(tap["delivered"].get<bool>()) << tap.dump();
    run_.reset();
  }
}

// A profile on level 3: resume from the main menu's settings is still the
// main menu, and Play starts level 3.
TEST_F(PausedRun, ResumeFromTheMainMenuStaysOnTheMainMenu) {
  Framework::PlayerGameProfile profile;
  profile.currentLevel = 3;
  profile.currentLevelsCycleData = {"Cycle A", 0, {1, 2, 3}};
  Framework::DataManager::SetPlayerGameProfileData(profile);
  Start({Tap(1.5, "Canvas/MainView/SettingsButton"), Tap(2.0, "Canvas/SettingsView/ResumeButton"),
         Tap(2.5, "Canvas/MainView/PlayButton")});
  StepTo(2.2);
  EXPECT_TRUE(Shown("Canvas/MainView"));
  EXPECT_FALSE(Shown("Canvas/GameView"));
  StepTo(2.7);
  EXPECT_EQ(app::GameStateName(), "InGame");
  auto* menus = engine::FindObjectOfType<Framework::MenuManager>();
  EXPECT_EQ(menus->currentLevelLabel->text, "Level 3");
  for (const auto& tap : run_->taps()) EXPECT_TRUE(tap["delivered"].get<bool>()) << tap.dump();
}

// The cheats are for testing: a normal start shows a pause button and a
// settings panel without them.
TEST_F(PausedRun, DebugControlsOnlyWithTheDebugOption) {
  const char* cheats[] = {"Canvas/SettingsView/AddScoreButton", "Canvas/SettingsView/AddBonusButton",
                          "Canvas/SettingsView/AddCoinsButton", "Canvas/SettingsView/DebugTitle"};
  for (const bool debug : {false, true}) {
    SCOPED_TRACE(debug ? "--debug" : "normal start");
    UseFreshDataDir(debug ? "debug" : "normal");
    Start({Tap(1.5, "Canvas/MainView/PlayButton"), Tap(2.0, "Canvas/GameView/PauseButton"),
           Tap(2.5, "Canvas/SettingsView/AddCoinsButton")},
          debug);
    StepTo(2.7);
    for (const char* cheat : cheats) EXPECT_EQ(Shown(cheat), debug) << cheat;
    EXPECT_TRUE(Shown("Canvas/SettingsView/ResumeButton"));
    const engine::GameObject* pause = run_->world().FindByPath("Canvas/GameView/PauseButton/Label");
    ASSERT_NE(pause, nullptr);
    EXPECT_EQ(pause->GetComponent<engine::Text>()->text, "II");
    EXPECT_EQ(Framework::GameManager::Instance()->activeProfile.coins, debug ? 1000 : 0);
    bool hinted = false;
    for (const auto& e : engine::Log::Captured()) hinted |= e.text.find("add --debug") != std::string::npos;
    EXPECT_EQ(hinted, !debug) << "a refused tap on a cheat should point at --debug";
    run_.reset();
  }
}

// The settings panel's rows, top to bottom, leave no empty band where the
// hidden cheats would be, and do not overlap where they are shown.
TEST_F(PausedRun, SettingsRowsStackWithoutAGap) {
  constexpr float kCanvasHeight = 1920;  // the canvas's reference height, points
  // The widest authored space between two rows, under a row's height.
  constexpr float kMostSpace = 100;
  for (const bool debug : {false, true}) {
    SCOPED_TRACE(debug ? "--debug" : "normal start");
    UseFreshDataDir(debug ? "debug" : "normal");
    Start(engine::Json::array({Tap(1.5, "Canvas/MainView/SettingsButton")}), debug);
    StepTo(1.7);
    const engine::GameObject* panel = run_->world().FindByPath("Canvas/SettingsView");
    ASSERT_TRUE(panel && panel->activeInHierarchy());
    struct Row {
      std::string name;
      float top, bottom;  // points above the bottom of the panel
    };
    std::vector<Row> rows;
    for (const engine::Transform* child : panel->transform().children()) {
      const engine::GameObject& row = child->gameObject();
      const engine::UIRect* r = row.GetComponent<engine::UIRect>();
      if (!row.activeSelf() || !r) continue;
      rows.push_back({row.name(), r->anchorMax.y * kCanvasHeight + r->offsetMax.y,
                      r->anchorMin.y * kCanvasHeight + r->offsetMin.y});
    }
    std::sort(rows.begin(), rows.end(), [](const Row& a, const Row& b) { return a.top > b.top; });
    ASSERT_EQ(rows.size(), debug ? 9u : 5u);
    for (size_t i = 1; i < rows.size(); ++i) {
      const float space = rows[i - 1].bottom - rows[i].top;
      EXPECT_GE(space, 0) << rows[i - 1].name << " overlaps " << rows[i].name;
      EXPECT_LE(space, kMostSpace) << "an empty band between " << rows[i - 1].name << " and " << rows[i].name;
    }
    run_.reset();
  }
}

TEST_F(RunnerFlow, QuittingFromTheMainMenuEndsTheRun) {
  engine::Json events = Escape(1.5);
  events.push_back(Tap(2.0, "Canvas/QuitView/Panel/YesButton"));
  const engine::Json r = Run(Timeline(events), 10);
  EXPECT_EQ(r["quit"], true);
  EXPECT_LT(r["frames"].get<int>(), 2.1 * 60);
  ASSERT_EQ(r["inputs"].size(), 1u);
  EXPECT_TRUE(r["inputs"][0]["delivered"].get<bool>());
}

TEST(Options, DebugControlsAreOptIn) {
  const struct {
    std::vector<const char*> args;
    bool debug;
  } cases[] = {
      {{"crowdig", "--headless"}, false},
      {{"crowdig", "--headless", "--debug"}, true},
      {{"crowdig", "--headless", "--demo"}, true},  // the demo scores through a cheat
  };
  for (const auto& c : cases) {
    std::vector<char*> argv;
    for (const char* a : c.args) argv.push_back(const_cast<char*>(a));
    EXPECT_EQ(app::ParseOptions(static_cast<int>(argv.size()), argv.data()).run.debug, c.debug) << c.args.back();
  }
}

// Stored text with invalid UTF-8: before the game scene reads it the report
// quotes it, after that the error line does; the report must stay writable.
class InvalidUtf8Run : public RunnerFlow, public ::testing::WithParamInterface<double> {};

TEST_P(InvalidUtf8Run, ReportCarriesTheTextEscaped) {
  const std::string bad = "{\"currentLevelsCycleData\":{\"cycleName\":\"Cycle \xFF\xC3\"}}";
  engine::Prefs::SetString("GameData", bad);

  const engine::Json r = Run(app::InputTimeline(), GetParam());

  std::string text;
  ASSERT_NO_THROW(text = r.dump(2)) << "the report holds invalid UTF-8";
  if (r["scene"] == "scenes/game.json") {
    EXPECT_EQ(engine::Prefs::GetString("GameData.unreadable"), bad);
    EXPECT_NE(text.find("kept it under GameData.unreadable"), std::string::npos);
  } else {
    EXPECT_NE(r["GameData"].get<std::string>().find("Cycle \xEF\xBF\xBD"), std::string::npos) << text;
  }
}

INSTANTIATE_TEST_SUITE_P(Seconds, InvalidUtf8Run, ::testing::Values(0.5, 3.0));

}  // namespace
