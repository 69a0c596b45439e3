/*
 * Encodes small images as PNG and reads them back, first with stb_image as an independent decoder
 * and then with the image class's own reader. The recurring concern is row order: images keep
 * their bottom row first while PNG stores the top row first, so one odd pixel at (0, 0) reveals a
 * missing flip. The remaining tests cover failing paths and out-of-range access.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#define STB_IMAGE_IMPLEMENTATION
#include <stb_image.h>

#include "engine/render/Image.h"

namespace engine::test {
namespace {

struct PngCase {
  TextureFormat format;
  int width, height, channels;
};

class PngRoundTrip : public ::testing::TestWithParam<PngCase> {};

TEST_P(PngRoundTrip, DecodesToTheSameSizeAndPixelsTopRowFirst) {
  const PngCase c = GetParam();
  Image img(c.width, c.height, c.format);
  img.Fill(Color(1, 1, 1, 1));
  // Zero in all four components makes the stored bytes 0 whichever channels the format keeps.
  img.SetPixel(0, 0, Color(0, 0, 0, 0));  // bottom-left in our bottom-up rows
  const std::vector<uint8_t> png = img.EncodeToPNG();
  // The PNG signature takes eight bytes, with the letters "PNG" from index 1.
  ASSERT_GT(png.size(), 8u);
  EXPECT_EQ(png[1], 'P');
  int w = 0, h = 0, n = 0;
  // The final 0 asks for the file's own channel count, so n can be compared with the case.
  unsigned char* decoded = stbi_load_from_memory(png.data(), static_cast<int>(png.size()), &w, &h, &n, 0);
  ASSERT_NE(decoded, nullptr);
  EXPECT_EQ(w, c.width);
  EXPECT_EQ(h, c.height);
  EXPECT_EQ(n, c.channels);
  // PNG rows run top-down, so our row 0 is the file's last row.
  const unsigned char* bottomLeft = decoded + static_cast<size_t>(h - 1) * w * n;
  // For the 37 by 19 RGBA case the last row starts at byte 18 * 37 * 4 = 2664.
  EXPECT_EQ(bottomLeft[0], 0);
  EXPECT_EQ(decoded[0], 255);
  stbi_image_free(decoded);
}

INSTANTIATE_TEST_SUITE_P(Formats, PngRoundTrip,
                         ::testing::Values(PngCase{TextureFormat::RGBA8, 37, 19, 4},
                                           PngCase{TextureFormat::Alpha8, 1024, 1024, 1},
                                           PngCase{TextureFormat::R8, 1, 3, 1}),
                         [](const ::testing::TestParamInfo<PngCase>& info) {
                           // Test names may hold only letters, digits and underscores and must be
                           // unique, as in "37x19_4ch".
                           return std::to_string(info.param.width) + "x" + std::to_string(info.param.height) + "_" +
                                  std::to_string(info.param.channels) + "ch";
                         });

TEST(ImageTest, WritePngReportsAnUnwritablePath) {
  Image img(4, 4, TextureFormat::RGBA8);
  std::string error;
  EXPECT_FALSE(img.WritePNG("/nonexistent-dir/mask.png", &error));
  EXPECT_NE(error.find("/nonexistent-dir/mask.png"), std::string::npos) << error;

  const auto path = std::filesystem::temp_directory_path() / "crowdig_mask_test.png";
  ASSERT_TRUE(img.WritePNG(path.string(), &error)) << error;
  EXPECT_EQ(std::filesystem::file_size(path), img.EncodeToPNG().size());
  std::filesystem::remove(path);
}

TEST(ImageTest, ReadPngKeepsRowsBottomUpAndTheAlpha) {
  Image img(3, 2, TextureFormat::RGBA8);
  img.Fill(Color(1, 1, 1, 1));
  // Full red under zero alpha would be lost if colour were multiplied by alpha on the way.
  img.SetPixel(0, 0, Color(1, 0, 0, 0));  // bottom-left, transparent red
  const auto path = std::filesystem::temp_directory_path() / "crowdig_read_test.png";
  std::string error;
  ASSERT_TRUE(img.WritePNG(path.string(), &error)) << error;
  const Image back = Image::ReadPNG(path.string(), &error);
  // Removed before the assertions, since a failing ASSERT returns at once and would leave the file
  // behind.
  std::filesystem::remove(path);
  ASSERT_EQ(back.width(), 3);
  ASSERT_EQ(back.height(), 2);
  EXPECT_EQ(back.format(), TextureFormat::RGBA8);
  EXPECT_EQ(back.pixels(), img.pixels());
}

TEST(ImageTest, ReadPngNamesTheFileItCannotRead) {
  const auto notPng = std::filesystem::temp_directory_path() / "crowdig_not_a.png";
  // The temporary stream closes at the end of this statement, so the text is on disk before the
  // read.
  std::ofstream(notPng) << "plain text";
  // One path does not exist and the other opens but does not decode; both must give an empty image
  // and name the path.
  for (const std::string& path : {std::string("/nonexistent-dir/icon.png"), notPng.string()}) {
    std::string error;
    EXPECT_TRUE(Image::ReadPNG(path, &error).empty()) << path;
    EXPECT_NE(error.find("cannot read " + path), std::string::npos) << error;
  }
  std::filesystem::remove(notPng);
}

TEST(ImageTest, GetPixelOutsideTheImageSaysSo) {
  Image img(2, 2, TextureFormat::R8);
  // Column 2 is the first outside. Its offset, 2, still falls within the four-byte buffer, where
  // it is pixel (0, 1), so checking only the buffer size would miss it.
  EXPECT_THROW(img.GetPixel(2, 0), std::out_of_range);
}

}  // namespace
}  // namespace engine::test
