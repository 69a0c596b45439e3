// Level 1 end to end through the headless runner: Play, then no steering.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>

#include "app/Runner.h"
#include "engine/Paths.h"
#include "engine/Prefs.h"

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
