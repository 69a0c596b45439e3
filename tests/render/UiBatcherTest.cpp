/*
 * Checks the glyph atlas and the UI batcher, first as plain data and then as pixels. A batcher is
 * used in a fixed order: Begin with the screen size, SetFont before any text, the draw and clip
 * calls, then End, which submits to a renderer and returns the draw calls. Most tests stop before
 * End and inspect the quads and batches the batcher has collected. The atlas is loaded once for a
 * suite and shared by its tests, while the drawing test needs a graphics context and loads its
 * own.
 */
#include <gtest/gtest.h>

#include "engine/render/GlyphAtlas.h"
#include "engine/render/Renderer.h"
#include "engine/render/UiBatcher.h"
#include "GpuTest.h"

namespace engine::test {
namespace {

class UiTest : public ::testing::Test {
 protected:
  // Googletest calls this once for each suite, so TextAlignTest, which inherits it, loads the
  // atlas again after or before UiTest has used and released its own.
  static void SetUpTestSuite() {
    std::string error;
    // Glyphs are rasterised at 48, the size that the factor of 2 in the alignment test refers to.
    atlas_ = GlyphAtlas::Load(GlyphAtlas::DefaultFontPath(true), 48, &error);
    ASSERT_NE(atlas_, nullptr) << error;
  }
  static void TearDownTestSuite() { atlas_.reset(); }
  static inline std::unique_ptr<GlyphAtlas> atlas_;
};

TEST_F(UiTest, AtlasHoldsLatinGlyphsInOneTexture) {
  EXPECT_GE(atlas_->glyphCount(), 180u);
  const auto& tex = atlas_->texture();
  EXPECT_EQ(tex->format(), TextureFormat::R8);
  for (char32_t c : {U'A', U'g', U'é', U'0', U'€'}) {
    const GlyphAtlas::Glyph& g = atlas_->Find(c);
    // A missing glyph with an empty box would fail here. The cast prints the character as a
    // number.
    EXPECT_GT(g.size.x, 0) << static_cast<int>(c);
    EXPECT_LE(g.uvMax.x, 1.0f);
    EXPECT_LE(g.uvMax.y, 1.0f);
  }
  // A descender reaches below the baseline, a capital does not.
  EXPECT_LT(atlas_->Find(U'g').offset.y, 0.0f);
  // Offsets are measured upwards from the baseline, so a negative y means the glyph reaches below
  // it.
  EXPECT_GE(atlas_->Find(U'A').offset.y, 0.0f);
  EXPECT_GT(atlas_->MeasureLine("WWW"), atlas_->MeasureLine("iii"));
}

TEST_F(UiTest, MissingFontFileErrorNamesIt) {
  std::string error;
  EXPECT_EQ(GlyphAtlas::Load("/no/such/font.ttf", 32, &error), nullptr);
  EXPECT_NE(error.find("/no/such/font.ttf"), std::string::npos) << error;
}

struct AlignCase {
  TextAlignH h;
  TextAlignV v;
  float penX;    // fraction of the free width left of the run
  // y grows upwards: in the 400-high rectangle below, Top expects 350, Middle 200 and Bottom 50.
  float centreY; // where the glyph's middle lands in a 100-high box
};

class TextAlignTest : public UiTest, public ::testing::WithParamInterface<AlignCase> {};

TEST_P(TextAlignTest, RunSitsWhereItsAlignmentPutsIt) {
  const AlignCase c = GetParam();
  // The screen equals the reference size, so the scale is 1 and quad bounds can be compared with
  // canvas numbers directly.
  UiBatcher ui({1080, 1920}, 0);
  ui.Begin({1080, 1920});
  ui.SetFont(atlas_.get());
  TextStyle style;
  style.size = 96;  // twice the atlas size
  style.alignH = c.h;
  style.alignV = c.v;
  ui.DrawText("H", {100, 0, 1000, 400}, style);
  ASSERT_EQ(ui.quadCount(), 1u);
  const CanvasRect q = ui.quadBounds(0);
  const GlyphAtlas::Glyph& g = atlas_->Find(U'H');
  const float width = atlas_->MeasureLine("H") * 2;
  // The pen starts after its share of the free width: none for Left, half for Center, all for
  // Right. The glyph's own offset is then added, doubled like its size because 96 is twice 48.
  EXPECT_NEAR(q.x, 100 + (1000 - width) * c.penX + g.offset.x * 2, 1e-3f);
  EXPECT_NEAR(q.width, g.size.x * 2, 1e-3f);
  // Loose, because the middle of a capital is not the middle of its line and depends on the font.
  EXPECT_NEAR(q.y + q.height * 0.5f, c.centreY, 40.0f);
}

INSTANTIATE_TEST_SUITE_P(Alignments, TextAlignTest,
                         ::testing::Values(AlignCase{TextAlignH::Left, TextAlignV::Top, 0.0f, 350},
                                           AlignCase{TextAlignH::Center, TextAlignV::Middle, 0.5f, 200},
                                           AlignCase{TextAlignH::Right, TextAlignV::Bottom, 1.0f, 50}));

TEST_F(UiTest, PanelsAndTextShareOneBatchUntilClipOrTextureChanges) {
  UiBatcher ui;
  ui.Begin({540, 960});
  ui.SetFont(atlas_.get());
  ui.DrawQuad({0, 0, 100, 100}, Color(0, 0, 0, 0.5f));
  ui.DrawText("Level 12", {0, 0, 400, 100}, TextStyle{});
  ui.DrawQuad({10, 10, 50, 50}, Color::White());
  // The plain quads before and after the text join its batch, so a panel does not force a texture
  // change.
  EXPECT_EQ(ui.batches().size(), 1u);
  ui.PushClip({0, 0, 200, 200});
  ui.DrawText("Shop", {0, 0, 200, 100}, TextStyle{});
  ui.PopClip();
  auto sprite = std::make_shared<Texture>(4, 4, TextureFormat::RGBA8);
  ui.DrawImage({0, 0, 64, 64}, sprite);
  // The clipped text opens the second batch, and the unclipped image with its own texture opens
  // the third.
  ASSERT_EQ(ui.batches().size(), 3u);
  EXPECT_TRUE(ui.batches()[1].clipped);
  EXPECT_FALSE(ui.batches()[2].singleChannel);
}

TEST_F(UiTest, CanvasScaleBlendsWidthAndHeightMatch) {
  struct Case {
    Vector2Int screen;
    float match, scale;
  };
  // In the last case the width ratio is 2 and the height ratio 0.5. A match of 0.5 gives their
  // geometric mean, sqrt(2 * 0.5) = 1, where a plain average would give 1.25.
  for (const Case& c : {Case{{540, 960}, 0.0f, 0.5f}, Case{{1080, 960}, 1.0f, 0.5f}, Case{{1080, 960}, 0.0f, 1.0f},
                        Case{{2160, 960}, 0.5f, 1.0f}}) {
    UiBatcher ui({1080, 1920}, c.match);
    ui.Begin(c.screen);
    EXPECT_NEAR(ui.scale(), c.scale, 1e-5f);
    EXPECT_NEAR(ui.canvasSize().x * ui.scale(), c.screen.x, 1e-3f);
  }
}

class UiDrawTest : public GpuTest {};

TEST_F(UiDrawTest, TextAndPanelsDrawInOneCallAndClipHidesOutside) {
  std::string error;
  auto atlas = GlyphAtlas::Load(GlyphAtlas::DefaultFontPath(), 32, &error);
  ASSERT_NE(atlas, nullptr) << error;
  Renderer renderer;
  renderer.BeginFrame();
  RenderTexture::ClearActive(Color::Black());
  UiBatcher ui({64, 64}, 0);
  ui.Begin({kWidth, kHeight});
  ui.SetFont(atlas.get());
  ui.DrawQuad({0, 0, 32, 64}, Color(0, 0, 1, 1));
  ui.DrawText("I", {32, 0, 32, 64}, TextStyle{40, Color(1, 1, 0, 1)});
  // The panel and the glyph go out together, as the batch test expects.
  EXPECT_EQ(ui.End(renderer), 1);
  Image img = RenderTexture::ReadActivePixels(0, 0, kWidth, kHeight, TextureFormat::RGBA8);
  EXPECT_EQ(img.GetPixel(10, 32), Color(0, 0, 1, 1));
  int yellow = 0;
  for (int y = 0; y < kHeight; ++y) {
    for (int x = 32; x < kWidth; ++x) yellow += img.GetPixel(x, y).r > 0.9f && img.GetPixel(x, y).g > 0.9f;
  }
  EXPECT_GT(yellow, 20) << "the glyph must be visible";

  RenderTexture::ClearActive(Color::Black());
  ui.Begin({kWidth, kHeight});
  // The clip is 16 wide and the quad 64, so x = 8 must turn green while x = 40 stays at the clear
  // colour.
  ui.PushClip({0, 0, 16, 64});
  ui.DrawQuad({0, 0, 64, 64}, Color(0, 1, 0, 1));
  ui.PopClip();
  ui.End(renderer);
  img = RenderTexture::ReadActivePixels(0, 0, kWidth, kHeight, TextureFormat::RGBA8);
  EXPECT_EQ(img.GetPixel(8, 32), Color(0, 1, 0, 1));
  EXPECT_EQ(img.GetPixel(40, 32), Color(0, 0, 0, 1));
}

}  // namespace
}  // namespace engine::test
