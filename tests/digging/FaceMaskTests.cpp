// The face mask on a real (offscreen) GL context: what a brush stamps, where,
// and that every trunk paints only its own mask. Skipped without EGL.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <memory>
#include <string>

#include "DigSceneFixture.h"
#include "DiggingTestUtil.h"
#include "digging/RenderTextureExtension.h"
#include "digging/TrunkFaceMask.h"
#include "engine/render/GraphicsContext.h"
#include "engine/render/Renderer.h"

using engine::TouchPhase;
using engine::Vector2;
using engine::Vector3;

namespace {

// One context and renderer for the whole run: tearing EGL down unloads the
// driver, whose allocations would then be reported with nothing to suppress by.
struct Gpu {
  static Gpu& Get() {
    static Gpu* gpu = new Gpu();
    return *gpu;
  }
  std::unique_ptr<engine::GraphicsContext> context;
  std::unique_ptr<engine::Renderer> renderer;
  std::string error;

 private:
  Gpu() {
    context = engine::GraphicsContext::CreateOffscreen(64, 64, &error);
    if (context) renderer = std::make_unique<engine::Renderer>();
  }
};

#define REQUIRE_GPU()                                                                   \
  do {                                                                                  \
    if (!Gpu::Get().context) GTEST_SKIP() << "no offscreen GL context: " << Gpu::Get().error; \
    Gpu::Get().context->MakeCurrent();                                                  \
    engine::RenderTexture::SetActive(nullptr);                                          \
  } while (0)

double DistanceToSegment(Vector2 p, Vector2 a, Vector2 b) {
  const Vector2 d = b - a;
  const float t = std::clamp(glm::dot(p - a, d) / glm::dot(d, d), 0.0f, 1.0f);
  return glm::length(p - (a + t * d));
}

int CountBelow(const engine::Image& image, uint8_t value) {
  return static_cast<int>(std::count_if(image.pixels().begin(), image.pixels().end(), [&](uint8_t v) { return v < value; }));
}

TEST(FaceMask, StartsWhiteEverywhere) {
  REQUIRE_GPU();
  TrunkFaceMask mask(nullptr, Gpu::Get().renderer.get());
  engine::RenderTexture& rt = mask.GetRenderTexture();
  ASSERT_TRUE(mask.IsCreated());
  EXPECT_EQ(rt.width(), TrunkFaceMask::kSize);
  EXPECT_EQ(rt.height(), TrunkFaceMask::kSize);
  const engine::Image image = RenderTextureExtension::ToImage(rt);
  ASSERT_EQ(image.width(), TrunkFaceMask::kSize);
  EXPECT_EQ(CountBelow(image, 255), 0);
}

// A capsule cut darkens the texels under it and nothing else; an Add over
// the same place brings the food back. Texel centres within a small margin
// of the outline are not judged (polygon and rasteriser rounding).
TEST(FaceMask, SubStampsTheCapsuleOnlyAndAddFillsItBack) {
  REQUIRE_GPU();
  TrunkGrid grid = MakeGrid(0.5f, 8, 8, 1.0f, Vector3(2.0f, 1.0f, 0.0f));  // face (2,1)-(6,5)
  TrunkFaceMask mask(nullptr, Gpu::Get().renderer.get());
  mask.GetRenderTexture();
  grid.painter = &mask;
  DigToolShape tool;
  tool.segmentCount = 48;
  const Vector2 a(3.0f, 2.0f), b(4.5f, 3.5f);
  ASSERT_TRUE(CutCapsule(grid, tool, a, b, ClipType::Sub));
  EXPECT_EQ(mask.paintedCount(), 1);

  const engine::Image image = RenderTextureExtension::ToImage(mask.GetRenderTexture());
  const float r = tool.diameter * 0.5f, texel = 4.0f / TrunkFaceMask::kSize, margin = 3.0f * texel;
  int inside = 0, outside = 0;
  for (int y = 0; y < image.height(); y += 3) {
    for (int x = 0; x < image.width(); x += 3) {
      // Row 0 is the bottom row: v = 0 at the face's lower edge.
      const Vector2 q(2.0f + (x + 0.5f) * texel, 1.0f + (y + 0.5f) * texel);
      const double d = DistanceToSegment(q, a, b);
      const uint8_t v = image.row(y)[x];
      if (d < r - margin) {
        ++inside;
        ASSERT_EQ(v, 0) << "texel (" << x << ", " << y << ") under the capsule stays solid";
      } else if (d > r + margin) {
        ++outside;
        ASSERT_EQ(v, 255) << "texel (" << x << ", " << y << ") away from the capsule was painted";
      }
    }
  }
  EXPECT_GT(inside, 1000);
  EXPECT_GT(outside, 1000);

  ASSERT_TRUE(CutCapsule(grid, tool, a, b, ClipType::Add));
  EXPECT_EQ(CountBelow(RenderTextureExtension::ToImage(mask.GetRenderTexture()), 255), 0);
}

TEST(FaceMask, DrawingPutsBackTheTargetThatWasActive) {
  REQUIRE_GPU();
  TrunkGrid grid = MakeGrid(1.0f, 4, 4);
  TrunkFaceMask mask(nullptr, Gpu::Get().renderer.get());
  mask.GetRenderTexture();
  grid.painter = &mask;
  DigToolShape tool;
  engine::RenderTexture other(16, 16);
  for (engine::RenderTexture* before : {static_cast<engine::RenderTexture*>(nullptr), &other}) {
    SCOPED_TRACE(before ? "a render texture" : "none");
    engine::RenderTexture::SetActive(before);
    CutCircle(grid, tool, Vector2(2.0f, 2.0f), ClipType::Sub);
    EXPECT_EQ(engine::RenderTexture::Active(), before);
  }
  EXPECT_EQ(mask.paintedCount(), 2);
}

TEST(FaceMask, WithoutRendererOrContextOnlyTheGeometryCuts) {
  REQUIRE_GPU();
  struct Row {
    const char* what;
    bool renderer;
    bool context;
  };
  for (const Row& row : {Row{"no renderer", false, true}, Row{"no context", true, false}}) {
    SCOPED_TRACE(row.what);
    if (!row.context) engine::GraphicsContext::ReleaseCurrent();
    TrunkGrid grid = MakeGrid(1.0f, 4, 4);
    TrunkFaceMask mask(nullptr, row.renderer ? Gpu::Get().renderer.get() : nullptr);
    mask.GetRenderTexture();
    grid.painter = &mask;
    DigToolShape tool;
    CutCircle(grid, tool, Vector2(2.0f, 2.0f), ClipType::Sub);
    EXPECT_LT(grid.MaterialArea(), 16.0 - 0.5);
    EXPECT_EQ(mask.paintedCount(), 0);
    Gpu::Get().context->MakeCurrent();
  }
}

// The sandbox with the renderer handed over: a finger over one trunk paints
// that trunk's mask, and the other trunks' masks stay white.
class SandboxMaskTest : public dig_test::DigSceneTest {
 protected:
  void SetUp() override {
    dig_test::DigSceneTest::SetUp();
    if (!Gpu::Get().context) GTEST_SKIP() << "no offscreen GL context: " << Gpu::Get().error;
    Gpu::Get().context->MakeCurrent();
    engine::RenderTexture::SetActive(nullptr);
    world_->Lend(Gpu::Get().renderer.get());
  }
};

TEST_F(SandboxMaskTest, EachTrunkPaintsOnlyItsOwnMask) {
  OpenSandbox();
  Frame();
  engine::Input::SetTouch(0, TouchPhase::Began, ScreenOf(Vector3(0.8f, 2.5f, 0.0f)));
  Frame();
  engine::Input::SetTouch(0, TouchPhase::Moved, ScreenOf(Vector3(1.6f, 3.2f, 0.0f)));
  Frame();

  const auto dark = [&](const char* name) {
    const DestructibleTrunk& t = SandboxTrunk(name);
    return CountBelow(RenderTextureExtension::ToImage(*t.renderer->renderTexture()), 128);
  };
  // 0.8 wide over a 4 x 4 face: a few per cent of the mask's texels.
  EXPECT_GT(dark("BigGoodTrunk"), 20000);
  EXPECT_EQ(dark("SmallBadTrunk"), 0);
  EXPECT_EQ(dark("WideFineTrunk"), 0);
}

TEST_F(SandboxMaskTest, SpaceKeyDumpsTheMaskAsPngIntoTheDataDirectory) {
  OpenSandbox();
  Frame();
  engine::Input::SetKey(engine::Key::Space, true);
  Frame();
  engine::Input::SetKey(engine::Key::Space, false);
  const std::string path = SandboxTrunk("BigGoodTrunk").renderer->DumpPath();
  EXPECT_EQ(path.rfind(dir_.string(), 0), 0u) << path;
  ASSERT_TRUE(dig_test::fs::exists(path));
  std::ifstream in(path, std::ios::binary);
  char magic[8] = {};
  in.read(magic, 8);
  EXPECT_EQ(std::string(magic + 1, 3), "PNG");
}

}  // namespace
