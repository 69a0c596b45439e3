// The screenshot tool on the real scene list: the main menu and the first
// game frames come out as pictures, kept in the build folder to look at.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cmath>
#include <filesystem>

#include "../../render/GpuTest.h"
#include "app/Screenshot.h"
#include "engine/Paths.h"
#include "engine/Prefs.h"
#include "engine/render/GraphicsContext.h"
#include "framework/DataManager.h"
#include "framework/PlayerGameProfile.h"

namespace {

// Gives each test an empty data folder and a fresh preferences file on top of the base fixture's
// graphics context. The folder name holds only the process id, so tests in one run share it and
// SetUp must clear it first.
class ScreenshotTest : public engine::test::GpuTest {
 protected:
  void SetUp() override {
    engine::test::GpuTest::SetUp();
    // TearDown makes the same check, so a skipped test neither sets nor undoes the paths and
    // preferences.
    if (!context_) return;  // skipped
    dir_ = std::filesystem::temp_directory_path() / ("crowdig_shots_" + std::to_string(::getpid()));
    std::filesystem::remove_all(dir_);
    engine::Paths::SetDataDir(dir_.string());
    engine::Prefs::Open(engine::Paths::Join(engine::Paths::DataDir(), "prefs.sqlite3"));
  }
  void TearDown() override {
    if (!context_) return;
    // The preferences close before the folder that holds their file is deleted.
    engine::Prefs::Close();
    engine::Paths::SetDataDir("");
    std::filesystem::remove_all(dir_);
  }

  static app::Screenshot Take(app::InputTimeline input, int frames, const std::string& png) {
    app::ScreenshotRequest req;
    req.input = std::move(input);
    req.frames = frames;
    app::Screenshot shot = app::TakeScreenshot(std::move(req));
    // A failed shot writes no picture and goes back with its error for the caller to assert on. A
    // failed write marks the test as failed but still returns the shot.
    if (shot.error.empty()) {
      std::string error;
      EXPECT_TRUE(shot.image.WritePNG(std::string(CROWDIG_SCREENSHOT_DIR) + "/" + png, &error)) << error;
    }
    return shot;
  }
  // Standard deviation of the grey level over all pixels, 0..255.
  static double GreySpread(const engine::Image& img) {
    double sum = 0, sq = 0;
    const auto& p = img.pixels();
    const size_t n = p.size() / 4;
    // Each pixel has four values and the fourth is not read. The variance is the mean square minus
    // the squared mean: half the pixels at 0 and half at 255 give 32512.5 - 16256.25, a spread of
    // 127.5.
    for (size_t i = 0; i < n; ++i) {
      const double g = 0.3 * p[4 * i] + 0.59 * p[4 * i + 1] + 0.11 * p[4 * i + 2];
      sum += g;
      sq += g * g;
    }
    const double mean = sum / static_cast<double>(n);
    // Rounding can push the variance of a one-colour image just below zero, where sqrt would
    // return NaN.
    return std::sqrt(std::max(0.0, sq / static_cast<double>(n) - mean * mean));
  }
  // Averages over every stored value, the fourth of each pixel included, so a change of 40 in one
  // of the four gives 10. It indexes b by a's length, so both images need the same size.
  static double MeanDifference(const engine::Image& a, const engine::Image& b) {
    double d = 0;
    for (size_t i = 0; i < a.pixels().size(); ++i) d += std::abs(a.pixels()[i] - b.pixels()[i]);
    return d / static_cast<double>(a.pixels().size());
  }

  std::filesystem::path dir_;
};

TEST_F(ScreenshotTest, MainMenuAndGameViewAreDrawn) {
  const app::Screenshot menu = Take(app::InputTimeline(), 80, "screenshot_main_menu.png");
  ASSERT_EQ(menu.error, "");
  engine::Json play = {{"events", engine::Json::array({{{"t", 1.5}, {"tap", "Canvas/MainView/PlayButton"}}})}};
  const app::Screenshot game = Take(app::InputTimeline::FromJson(play, "play.json"), 120, "screenshot_game_view.png");
  ASSERT_EQ(game.error, "");
  // This must stop the test on failure, because the next check reads taps[0].
  ASSERT_EQ(game.taps.size(), 1u);
  EXPECT_TRUE(game.taps[0]["delivered"].get<bool>()) << game.taps.dump();

  for (const app::Screenshot* s : {&menu, &game}) {
    EXPECT_EQ(s->image.width(), 540);
    EXPECT_EQ(s->image.height(), 960);
    EXPECT_GT(GreySpread(s->image), 10.0) << "a blank or one-colour frame";
    EXPECT_GT(s->sceneDrawCalls, 0) << "the game scene has a camera and scenery";
    EXPECT_GT(s->uiDrawCalls, 0);
  }
  EXPECT_GT(MeanDifference(menu.image, game.image), 5.0) << "Play must leave the menu";
}

// The first shop tab's pick dresses the leader: the same moment of play drawn
// with the plain leader and with the green one differs on the leader's
// pixels, orange in one frame and green in the other.
TEST_F(ScreenshotTest, TheSelectedSkinIsDrawnOnTheLeader) {
  engine::Json play = {{"events", engine::Json::array({{{"t", 1.5}, {"tap", "Canvas/MainView/PlayButton"}}})}};
  const app::Screenshot plain = Take(app::InputTimeline::FromJson(play, "play.json"), 110, "screenshot_leader_plain.png");
  ASSERT_EQ(plain.error, "");

  Framework::PlayerGameProfile p;
  p.currentLevelsCycleData = {"Cycle A", 0, {1, 2, 3}};
  p.unlockedShopItemsType_1 = {0, 3};
  p.activeShopItemType_1_Index = 3;  // the green one
  // Must come between the two shots: the first is taken without this profile, the second with it.
  Framework::DataManager::SetPlayerGameProfileData(p);
  const app::Screenshot skinned = Take(app::InputTimeline::FromJson(play, "play.json"), 110, "screenshot_leader_skin.png");
  ASSERT_EQ(skinned.error, "");

  int changed = 0, orangeToGreen = 0;
  for (int y = 0; y < plain.image.height(); ++y) {
    for (int x = 0; x < plain.image.width(); ++x) {
      const engine::Color a = plain.image.GetPixel(x, y), b = skinned.image.GetPixel(x, y);
      // Small colour differences, under 0.1 summed over the three channels, do not count as a
      // change.
      if (std::abs(a.r - b.r) + std::abs(a.g - b.g) + std::abs(a.b - b.b) < 0.1f) continue;
      ++changed;
      // Going from (1.0, 0.5, 0.1) to (0.2, 0.8, 0.2) counts: red led green by 0.5 before, and
      // green leads red by 0.6 after.
      if (a.r > a.g + 0.1f && b.g > b.r + 0.1f) ++orangeToGreen;
    }
  }
  // This floor keeps a handful of pixels from passing on the ratio alone: 5 changed and 5 turned
  // green would satisfy 5 > 4 below.
  EXPECT_GT(orangeToGreen, 300) << "the leader is drawn in the item's green";
  EXPECT_GT(orangeToGreen, changed * 8 / 10) << "only the leader changes: " << orangeToGreen << " of " << changed;
}

}  // namespace
