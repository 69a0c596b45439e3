#include <gtest/gtest.h>

#include <string>

#include "app/WindowApp.h"
#include "engine/render/Image.h"

namespace {

// The window's icon is the shipped picture: a rounded square, so the
// corners are see-through and the middle is not.
TEST(WindowIcon, IsTheShippedPictureWithItsTransparency) {
  const std::string file = app::WindowIconFile();
  ASSERT_FALSE(file.empty());
  std::string error;
  const engine::Image icon = engine::Image::ReadPNG(file, &error);
  ASSERT_FALSE(icon.empty()) << error;
  EXPECT_EQ(icon.width(), 128);
  EXPECT_EQ(icon.height(), 128);
  EXPECT_EQ(icon.GetPixel(0, 0).a, 0.0f);
  EXPECT_EQ(icon.GetPixel(127, 127).a, 0.0f);
  EXPECT_EQ(icon.GetPixel(64, 64).a, 1.0f);
}

}  // namespace
