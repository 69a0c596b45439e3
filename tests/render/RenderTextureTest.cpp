/*
 * Checks off-screen targets by clearing or stamping them and reading their pixels back. The active
 * target is one shared setting that clears and draws go to, so a test that changes it puts it back
 * before it ends, or lets the target's destructor do so. The brush test sends several passes of
 * one material into one of two masks. The last tests cover a refused context and the same render
 * calls made with no context current.
 */
#include <gtest/gtest.h>


#include "engine/render/PrimitiveMesh.h"
#include "engine/render/Renderer.h"
#include "GpuTest.h"

namespace engine::test {
namespace {

class RenderTextureTest : public GpuTest {};

bool AllPixels(const Image& img, uint8_t r, uint8_t g, uint8_t b, uint8_t a) {
  for (int y = 0; y < img.height(); ++y) {
    for (int x = 0; x < img.width(); ++x) {
      // Assumes four bytes per pixel, so it suits RGBA8 images and not Alpha8 ones.
      const uint8_t* p = img.row(y) + x * 4;
      if (p[0] != r || p[1] != g || p[2] != b || p[3] != a) return false;
    }
  }
  return true;
}

TEST_F(RenderTextureTest, FreshTargetClearedWhiteReadsBackWhiteInEveryFormat) {
  RenderTexture mask(1024, 1024);
  // Nothing calls Create first: making a new target active and clearing it has to be enough to get
  // real storage.
  RenderTexture::SetActive(&mask);
  RenderTexture::ClearActive(Color::White(), false);
  RenderTexture::SetActive(nullptr);

  EXPECT_TRUE(AllPixels(mask.ReadBack(TextureFormat::RGBA8), 255, 255, 255, 255));
  const Image alpha = mask.ReadBack(TextureFormat::Alpha8);
  ASSERT_EQ(alpha.width(), 1024);
  ASSERT_EQ(alpha.height(), 1024);
  // Alpha8 keeps one byte per pixel, so the whole buffer can be compared without picking out a
  // channel.
  EXPECT_TRUE(std::all_of(alpha.pixels().begin(), alpha.pixels().end(), [](uint8_t v) { return v == 255; }));
}

TEST_F(RenderTextureTest, RestoringThePreviousTargetIncludingNone) {
  RenderTexture a(8, 8), b(8, 8);
  // Gives the default framebuffer a known black, so a clear that lands there by mistake shows up
  // in the check of screen below.
  RenderTexture::ClearActive(Color::Black());  // the default framebuffer

  ASSERT_EQ(RenderTexture::Active(), nullptr);
  RenderTexture* previous = RenderTexture::Active();
  RenderTexture::SetActive(&a);
  // Red is a marker: if the inner block failed to restore a, the later green clear would land in b
  // and a would read back red.
  RenderTexture::ClearActive(Color(1, 0, 0, 1));
  {
    RenderTexture* outer = RenderTexture::Active();
    RenderTexture::SetActive(&b);
    RenderTexture::ClearActive(Color(0, 0, 1, 1));
    RenderTexture::SetActive(outer);
  }
  EXPECT_EQ(RenderTexture::Active(), &a);
  // What follows must land in a again, not in b.
  RenderTexture::ClearActive(Color(0, 1, 0, 1));
  RenderTexture::SetActive(previous);
  EXPECT_EQ(RenderTexture::Active(), nullptr);

  const Image screen = RenderTexture::ReadActivePixels(0, 0, kWidth, kHeight, TextureFormat::RGBA8);
  EXPECT_TRUE(AllPixels(screen, 0, 0, 0, 255)) << "the default framebuffer was painted by a target switch";
  EXPECT_TRUE(AllPixels(a.ReadBack(TextureFormat::RGBA8), 0, 255, 0, 255));
  EXPECT_TRUE(AllPixels(b.ReadBack(TextureFormat::RGBA8), 0, 0, 255, 255));
  EXPECT_EQ(RenderTexture::Active(), nullptr) << "ReadBack must leave the active target alone";
}

TEST_F(RenderTextureTest, DestroyingTheActiveTargetFallsBackToNone) {
  {
    RenderTexture t(4, 4);
    RenderTexture::SetActive(&t);
  }
  // The destructor must clear the active pointer, or the next clear or draw would use a destroyed
  // target.
  EXPECT_EQ(RenderTexture::Active(), nullptr);
}

// The face-mask brush: a Sub stamp darkens only the stamped part of one mask.
TEST_F(RenderTextureTest, BrushPassesStampIntoTheirOwnMaskOnly) {
  Renderer renderer;
  RenderTexture maskA(64, 64), maskB(64, 64);
  for (RenderTexture* m : {&maskA, &maskB}) {
    RenderTexture::SetActive(m);
    RenderTexture::ClearActive(Color::White(), false);
  }
  // Trunk at (10, 20) of size 4 x 2; the brush covers its left half.
  Mesh brush;
  brush.vertices = {{10, 20, 0}, {10, 22, 0}, {12, 22, 0}, {12, 20, 0}};
  brush.triangles = {0, 1, 2, 0, 2, 3};
  // The arrays were filled by hand, and Touch is how a mesh reports that its contents changed.
  brush.Touch();
  Material brushMaterial("brush");
  // Trunk position, then size, the frame the brush is measured in. Its x from 10 to 12 becomes (12
  // - 10) / 4 = 0.5 of the width and its y from 20 to 22 the full height, so in a mask 64 wide it
  // covers columns 0 to 31. Column 8 is inside and column 56 outside.
  brushMaterial.SetVector("_ScaleOffset", Vector4(10, 20, 4, 2));

  RenderTexture::SetActive(&maskA);
  // A Sub stamp is passes 0 and 1 together, each its own draw call, which makes the count of 2
  // below.
  renderer.DrawMeshNow(brush, brushMaterial, 0, Matrix4(1));
  renderer.DrawMeshNow(brush, brushMaterial, 1, Matrix4(1));
  RenderTexture::SetActive(nullptr);
  EXPECT_EQ(renderer.stats().drawCalls, 2);

  const Image a = maskA.ReadBack(TextureFormat::Alpha8);
  EXPECT_EQ(a.GetPixel(8, 32).a, 0.0f) << "left half of the face is dug";
  EXPECT_EQ(a.GetPixel(56, 32).a, 1.0f) << "right half of the face is untouched";
  const Image b = maskB.ReadBack(TextureFormat::Alpha8);
  EXPECT_TRUE(std::all_of(b.pixels().begin(), b.pixels().end(), [](uint8_t v) { return v == 255; }));

  // An Add stamp (passes 2 and 3) fills it back.
  RenderTexture::SetActive(&maskA);
  renderer.DrawMeshNow(brush, brushMaterial, 2, Matrix4(1));
  renderer.DrawMeshNow(brush, brushMaterial, 3, Matrix4(1));
  RenderTexture::SetActive(nullptr);
  EXPECT_EQ(maskA.ReadBack(TextureFormat::Alpha8).GetPixel(8, 32).a, 1.0f);
}

}  // namespace
}  // namespace engine::test

namespace engine::test {
namespace {

TEST(GraphicsContextTest, EmptyOffscreenSizeIsRefused) {
  std::string error;
  EXPECT_EQ(GraphicsContext::CreateOffscreen(0, 10, &error), nullptr);
  EXPECT_NE(error.find("0x10"), std::string::npos) << error;
}

// Headless code paths run the same calls with no context at all.
TEST(NoContextTest, RenderCallsAreHarmlessWithoutAContext) {
  // The current context outlives this test, so it is remembered here and made current again at the
  // end for the tests that follow. The checks between use EXPECT, since a failed ASSERT would
  // return before that.
  GraphicsContext* previous = GraphicsContext::Current();
  GraphicsContext::ReleaseCurrent();
  RenderTexture rt(16, 16);
  EXPECT_FALSE(rt.Create());
  RenderTexture::SetActive(&rt);
  RenderTexture::ClearActive(Color::White());
  // Even without a context the image comes back at the target's size, so callers can index it as
  // usual.
  EXPECT_EQ(rt.ReadBack(TextureFormat::RGBA8).width(), 16);
  Renderer renderer;
  const Mesh quad = PrimitiveMesh::Quad();
  renderer.DrawMeshNow(quad, Material("unlit"), 0, Matrix4(1));
  // A draw that could not happen must not be counted.
  EXPECT_EQ(renderer.stats().drawCalls, 0);
  RenderTexture::SetActive(nullptr);
  if (previous) previous->MakeCurrent();
}

}  // namespace
}  // namespace engine::test
