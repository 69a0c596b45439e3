// The headless runner end to end: real scene list, scripted input, report.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>

#include "app/Runner.h"
#include "engine/Paths.h"
#include "engine/Prefs.h"
#include "framework/DataManager.h"
#include "framework/PlayerGameProfile.h"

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
  static engine::Json Run(app::InputTimeline input, double seconds = 11) {
    app::RunOptions o;
    o.seconds = seconds;
    return app::Runner::Run(o, std::move(input));
  }
  std::vector<std::filesystem::path> dirs_;
};

// First start -> Play -> debug score until the level is won -> Next.
TEST_F(RunnerFlow, DemoWinsLevelOneAndShowsLevelTwo) {
  const engine::Json r = Run(app::InputTimeline::Demo());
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
  const std::string first = Run(app::InputTimeline::Demo()).dump();
  UseFreshDataDir("b");
  const std::string second = Run(app::InputTimeline::Demo()).dump();
  EXPECT_EQ(first, second);
}

TEST_F(RunnerFlow, ProgressSurvivesARestart) {
  Run(app::InputTimeline::Demo());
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
  EXPECT_EQ(menuTaps[0], "Canvas/WinView/NextButton") << "level " << GetParam() << " was lost";
  EXPECT_GE(r["currentLevel"].get<int>(), 2);
}

INSTANTIATE_TEST_SUITE_P(Levels, EveryLevel, ::testing::Range(1, 7));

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
  EXPECT_NE(first.find("\"cuts\":"), std::string::npos);
}

}  // namespace
