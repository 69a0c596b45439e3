// Every screen of the game drawn offscreen from a fixed seed and input and
// held against the picture stored beside this file. The tolerance absorbs
// rounding differences between GL drivers and builds, not a moved or
// missing element. CROWDIG_GOLDEN_UPDATE=1 (tools/golden) rewrites the
// stored pictures instead of comparing.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>

#define STB_IMAGE_STATIC
#define STB_IMAGE_IMPLEMENTATION
#include <stb_image.h>
#define STB_IMAGE_WRITE_STATIC
#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb_image_write.h>

#include "../render/GpuTest.h"
#include "app/Screenshot.h"
#include "engine/Paths.h"
#include "engine/Prefs.h"
#include "engine/render/GraphicsContext.h"

namespace {

// Half the phone size of the screenshot tool: layout faults still show, and
// the stored pictures stay small.
constexpr engine::Vector2Int kSize{270, 480};
// A channel may differ by this much anywhere (blending and filtering round
// differently across drivers and optimisation levels)...
constexpr int kChannelTolerance = 12;
// ...and by more on this share of the pixels (edges of triangles that a
// driver rasterises a pixel further over).
constexpr double kOutlierShare = 0.001;

struct Screen {
  const char* name;  // the picture <name>.png and the input <name>.json
  int frames;        // frames of 1/60 s before the picture is taken
  bool debug;        // the input taps the debug controls
};

// The menu hands over from the boot scene after 1 s; the input taps at 1.5 s.
const Screen kScreens[] = {
    {"main_menu", 120, false},
    {"play_level1", 300, false},  // 3.5 s into the run of level 1, hands off
    {"win", 1440, false},         // hands off: won at 18.5 s, the panel 3 s later
    {"fail", 720, false},         // held left into the first hazard at 9.7 s
    {"shop_tab1", 150, false},
    {"shop_tab2", 150, false},
    {"settings", 150, false},
};

// Test names carry the screen's name; this keeps the raw bytes out of them.
void PrintTo(const Screen& screen, std::ostream* os) { *os << screen.name; }

struct Comparison {
  int outliers = 0;  // pixels with a channel beyond kChannelTolerance
  int largest = 0;   // the largest channel difference anywhere
};

// Both images RGBA, top row first, of the same size.
Comparison Compare(const unsigned char* expected, const unsigned char* actual, int pixels) {
  Comparison c;
  for (int i = 0; i < pixels; ++i) {
    int worst = 0;
    for (int ch = 0; ch < 3; ++ch) worst = std::max(worst, std::abs(expected[4 * i + ch] - actual[4 * i + ch]));
    c.largest = std::max(c.largest, worst);
    if (worst > kChannelTolerance) ++c.outliers;
  }
  return c;
}

// The expected picture dimmed to grey, with the pixels beyond the tolerance
// in red: where the layout moved shows at a glance.
std::vector<unsigned char> DifferenceImage(const unsigned char* expected, const unsigned char* actual, int pixels) {
  std::vector<unsigned char> out(static_cast<size_t>(pixels) * 3);
  for (int i = 0; i < pixels; ++i) {
    int worst = 0;
    for (int ch = 0; ch < 3; ++ch) worst = std::max(worst, std::abs(expected[4 * i + ch] - actual[4 * i + ch]));
    const int grey = (expected[4 * i] * 3 + expected[4 * i + 1] * 6 + expected[4 * i + 2]) / 40;
    const bool off = worst > kChannelTolerance;
    out[3 * i] = static_cast<unsigned char>(off ? 255 : grey);
    out[3 * i + 1] = static_cast<unsigned char>(off ? 0 : grey);
    out[3 * i + 2] = static_cast<unsigned char>(off ? 0 : grey);
  }
  return out;
}

// RGB: the alpha of a screenshot is always opaque, so it is not stored.
bool WriteRgb(const std::string& path, int w, int h, const unsigned char* rgb) {
  stbi_write_png_compression_level = 9;
  return stbi_write_png(path.c_str(), w, h, 3, rgb, w * 3) != 0;
}

std::vector<unsigned char> ToRgb(const std::vector<unsigned char>& rgba) {
  std::vector<unsigned char> rgb(rgba.size() / 4 * 3);
  for (size_t i = 0; i < rgba.size() / 4; ++i)
    for (int ch = 0; ch < 3; ++ch) rgb[3 * i + ch] = rgba[4 * i + ch];
  return rgb;
}

class GoldenTest : public engine::test::GpuTestOn<::testing::TestWithParam<Screen>> {
 protected:
  // The picture top row first (the image reads back bottom-up), RGBA. Each
  // render starts on fresh saved data, as a first start of the game does.
  static std::vector<unsigned char> Render(const Screen& screen, std::string* error) {
    const std::filesystem::path data =
        std::filesystem::temp_directory_path() / ("crowdig_golden_" + std::to_string(::getpid()));
    std::filesystem::remove_all(data);
    engine::Paths::SetDataDir(data.string());
    engine::Prefs::Open(engine::Paths::Join(engine::Paths::DataDir(), "prefs.sqlite3"));
    app::ScreenshotRequest req;
    req.run.debug = screen.debug;
    req.input = app::InputTimeline::FromFile(std::string(CROWDIG_GOLDEN_DIR) + "/" + screen.name + ".json");
    req.frames = screen.frames;
    req.size = kSize;
    const app::Screenshot shot = app::TakeScreenshot(std::move(req));
    engine::Prefs::Close();
    engine::Paths::SetDataDir("");
    std::filesystem::remove_all(data);
    *error = shot.error;
    for (const auto& tap : shot.taps)
      if (!tap["delivered"].get<bool>()) *error += "a tap of " + std::string(screen.name) + ".json was not delivered: " + tap.dump();
    std::vector<unsigned char> top(shot.image.pixels().size());
    const size_t row = static_cast<size_t>(shot.image.width()) * 4;
    for (int y = 0; y < shot.image.height(); ++y)
      std::copy_n(shot.image.row(shot.image.height() - 1 - y), row, top.data() + y * row);
    return top;
  }
};

TEST_P(GoldenTest, MatchesTheStoredPicture) {
  const Screen& screen = GetParam();
  std::string error;
  const std::vector<unsigned char> actual = Render(screen, &error);
  ASSERT_EQ(error, "");
  const int pixels = kSize.x * kSize.y;

  // Drawn twice from the same input, the picture must not change: nothing
  // on screen may follow the wall clock or what ran before.
  const std::vector<unsigned char> again = Render(screen, &error);
  ASSERT_EQ(error, "");
  const Comparison repeat = Compare(actual.data(), again.data(), pixels);
  EXPECT_EQ(repeat.largest, 0) << screen.name << " differs between two renders (" << repeat.outliers
                               << " pixels beyond the tolerance)";

  const std::string stored = std::string(CROWDIG_GOLDEN_DIR) + "/" + screen.name + ".png";
  if (const char* update = std::getenv("CROWDIG_GOLDEN_UPDATE"); update && std::string(update) == "1") {
    ASSERT_TRUE(WriteRgb(stored, kSize.x, kSize.y, ToRgb(actual).data())) << "cannot write " << stored;
    std::printf("rewrote %s\n", stored.c_str());
    return;
  }

  // Pictures of an earlier failure would mislead once this one passes.
  const std::string out = std::string(CROWDIG_GOLDEN_OUT) + "/" + screen.name;
  const std::string actualPng = out + ".actual.png", diffPng = out + ".diff.png";
  std::filesystem::remove(actualPng);
  std::filesystem::remove(diffPng);

  int w = 0, h = 0, n = 0;
  unsigned char* expected = stbi_load(stored.c_str(), &w, &h, &n, 4);
  if (!expected) {
    WriteRgb(actualPng, kSize.x, kSize.y, ToRgb(actual).data());
    FAIL() << "no stored picture " << stored << " (" << stbi_failure_reason() << "); the render is at " << actualPng
           << "; run tools/golden to store it";
  }
  struct Free {
    unsigned char* p;
    ~Free() { stbi_image_free(p); }
  } freeExpected{expected};
  if (w != kSize.x || h != kSize.y) {
    WriteRgb(actualPng, kSize.x, kSize.y, ToRgb(actual).data());
    FAIL() << stored << " is " << w << "x" << h << ", the render " << kSize.x << "x" << kSize.y
           << "; run tools/golden to store it again";
  }
  const Comparison c = Compare(expected, actual.data(), pixels);
  const int allowed = static_cast<int>(kOutlierShare * pixels);
  if (c.outliers <= allowed) return;
  WriteRgb(actualPng, kSize.x, kSize.y, ToRgb(actual).data());
  WriteRgb(diffPng, kSize.x, kSize.y, DifferenceImage(expected, actual.data(), pixels).data());
  ADD_FAILURE() << screen.name << ": " << c.outliers << " pixels differ by more than " << kChannelTolerance
                << " (at most " << allowed << " may; largest difference " << c.largest << ")\n  stored:     " << stored
                << "\n  rendered:   " << actualPng << "\n  difference: " << diffPng
                << " (red: beyond the tolerance)\n  if the change is meant, run tools/golden";
}

INSTANTIATE_TEST_SUITE_P(Screens, GoldenTest, ::testing::ValuesIn(kScreens),
                         [](const ::testing::TestParamInfo<Screen>& info) { return std::string(info.param.name); });

}  // namespace
