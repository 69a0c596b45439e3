// Levels end to end through the headless runner: level 1 played without
// steering, steered with the keys, and every level steered hard to one side
// the whole way.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <string>

#include "app/Runner.h"
#include "app/ScriptedRun.h"
#include "engine/Paths.h"
#include "engine/Physics.h"
#include "engine/Prefs.h"
#include "framework/DataManager.h"
#include "framework/PlayerGameProfile.h"
#include "gameplay/PlayerControl.h"

namespace {

TEST(LevelRun, LevelOneIsWonWithoutSteeringAndDigsItsFood) {
  const auto dir = std::filesystem::temp_directory_path() / ("crowdig_level_run_" + std::to_string(::getpid()));
  std::filesystem::remove_all(dir);
  engine::Paths::SetDataDir(dir.string());
  ASSERT_TRUE(engine::Prefs::Open(engine::Paths::Join(engine::Paths::DataDir(), "prefs.sqlite3")));
  const engine::Json timeline = engine::Json::parse(R"({"events": [
      {"t": 1.5, "tap": "Canvas/MainView/PlayButton"},
      {"t": 1.6, "joystick": 0}]})");
  app::RunOptions o;
  o.seconds = 30;
  const engine::Json r = app::Runner::Run(o, app::InputTimeline::FromJson(timeline, "level1.json"));
  engine::Prefs::Close();
  engine::Paths::SetDataDir("");
  std::filesystem::remove_all(dir);

  EXPECT_EQ(r["currentLevel"], 2) << r.dump(1);
  EXPECT_EQ(r["gameState"], "NotInGame");
  EXPECT_EQ(r["views"]["winView"], true);
  EXPECT_GT(r["crowd"].get<int>(), 0);
  EXPECT_GT(r["cuts"].get<int>(), 0);
  EXPECT_GT(r["EOLTimePassed"].get<double>(), 1.0);
  EXPECT_EQ(r["leader"][0].get<double>(), 0.0);  // never steered
  EXPECT_GT(r["coins"].get<int>(), 0);
  EXPECT_TRUE(r["log"].empty()) << r["log"].dump(1);
}

}  // namespace

namespace {

// A leader steered into a rail for the whole level stays on the track and
// still reaches an end: a win, or a fail on a hazard by the rail.
class HeldSteering : public ::testing::TestWithParam<std::tuple<int, float>> {
 protected:
  void SetUp() override {
    dir_ = std::filesystem::temp_directory_path() /
           ("crowdig_held_steering_" + std::to_string(::getpid()) + "_" + std::to_string(std::get<0>(GetParam())) +
            (std::get<1>(GetParam()) > 0 ? "r" : "l"));
    std::filesystem::remove_all(dir_);
    engine::Paths::SetDataDir(dir_.string());
    ASSERT_TRUE(engine::Prefs::Open(engine::Paths::Join(engine::Paths::DataDir(), "prefs.sqlite3")));
  }
  void TearDown() override {
    engine::Prefs::Close();
    engine::Paths::SetDataDir("");
    std::filesystem::remove_all(dir_);
  }
  std::filesystem::path dir_;
};

TEST_P(HeldSteering, KeepsTheLeaderBetweenTheRailsAndTheLevelEnds) {
  const auto [level, deflection] = GetParam();
  Framework::PlayerGameProfile profile;
  profile.currentLevelsCycleData = {"Check", 0, {level, 1, 2}};
  Framework::DataManager::SetPlayerGameProfileData(profile);
  const engine::Json timeline = {{"events",
                                  {{{"t", 1.5}, {"tap", "Canvas/MainView/PlayButton"}},
                                   {{"t", 1.6}, {"joystick", deflection}}}}};
  app::RunOptions o;
  o.seconds = 60;
  app::ScriptedRun run(o, app::InputTimeline::FromJson(timeline, "held.json"));
  engine::World& world = run.world();

  const std::string levelPath = "Levels/Level" + std::to_string(level);
  bool played = false, ended = false;
  float lowest = 0, highest = 0, inner0 = 0, inner1 = 0;
  for (long long f = 0; f < run.plannedFrames() && !ended; ++f) {
    run.Step();
    const std::string state = app::GameStateName();
    if (state == "InGame" || state == "EOL") {
      if (!played) {
        // The rails' inner faces, and how far the leader's volume reaches to each side.
        engine::Vector3 lo, hi;
        world.FindByPath(levelPath + "/RailLeft")->GetComponent<engine::BoxCollider>()->Bounds(lo, hi);
        inner0 = hi.x;
        world.FindByPath(levelPath + "/RailRight")->GetComponent<engine::BoxCollider>()->Bounds(lo, hi);
        inner1 = lo.x;
      }
      played = true;
      const PlayerControl* leader = world.FindObjectOfType<PlayerControl>();
      engine::Vector3 lo, hi;
      leader->GetComponent<engine::SphereCollider>()->Bounds(lo, hi);
      lowest = std::min(lowest, lo.x);
      highest = std::max(highest, hi.x);
    } else if (played) {
      ended = true;
    }
  }
  ASSERT_TRUE(played) << "level " << level << " never started";
  EXPECT_TRUE(ended) << "level " << level << " steered at " << deflection << " never ended";
  EXPECT_GE(lowest, inner0 - 1e-3f) << "level " << level << ": the leader went through the left rail";
  EXPECT_LE(highest, inner1 + 1e-3f) << "level " << level << ": the leader went through the right rail";
  EXPECT_NEAR(deflection > 0 ? highest : lowest, deflection > 0 ? inner1 : inner0, 1e-3f) << "steered hard, it reaches the rail";
}

INSTANTIATE_TEST_SUITE_P(EveryLevel, HeldSteering, ::testing::Combine(::testing::Range(1, 13), ::testing::Values(-1.0f, 1.0f)));

}  // namespace

namespace {

// Held arrow keys steer as the joystick does, and a joystick in use wins.
TEST(KeySteering, HeldKeysSteerTheLeader) {
  // Full deflection drifts the leader 0.6 x 6 units a second: 1.8 in the
  // half second after the keys, well short of the rails.
  const struct {
    const char* what;
    const char* events;  // after Play at 1.5 s
    double lowest, highest;  // where the leader's x may end
  } cases[] = {
      {"Right", R"({"t": 2.0, "key": "Right", "down": true})", 1.5, 1.9},
      {"Left", R"({"t": 2.0, "key": "Left", "down": true})", -1.9, -1.5},
      {"both cancel out", R"({"t": 2.0, "key": "Left", "down": true}, {"t": 2.0, "key": "Right", "down": true})", 0, 0},
      {"a tap eases back", R"({"t": 2.0, "key": "Right", "down": true}, {"t": 2.02, "key": "Right", "down": false})", 0.1, 0.6},
      {"the joystick wins", R"({"t": 2.0, "key": "Right", "down": true}, {"t": 2.0, "joystick": -0.5})", -1.0, -0.8},
  };
  const auto dir = std::filesystem::temp_directory_path() / ("crowdig_key_steering_" + std::to_string(::getpid()));
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    std::filesystem::remove_all(dir);
    engine::Paths::SetDataDir(dir.string());
    ASSERT_TRUE(engine::Prefs::Open(engine::Paths::Join(engine::Paths::DataDir(), "prefs.sqlite3")));
    const engine::Json timeline =
        engine::Json::parse(std::string(R"({"events": [{"t": 1.5, "tap": "Canvas/MainView/PlayButton"}, )") + c.events + "]}");
    app::RunOptions o;
    o.seconds = 2.5;
    const engine::Json r = app::Runner::Run(o, app::InputTimeline::FromJson(timeline, "keys.json"));
    engine::Prefs::Close();
    engine::Paths::SetDataDir("");
    ASSERT_EQ(r["gameState"], "InGame") << r.dump(1);
    const double x = r["leader"][0].get<double>();
    EXPECT_GE(x, c.lowest);
    EXPECT_LE(x, c.highest);
  }
  std::filesystem::remove_all(dir);
}

}  // namespace
