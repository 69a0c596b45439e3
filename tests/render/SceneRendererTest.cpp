// The scene renderer over a live world: what it draws, where, and what it costs.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <map>

#include "GpuTest.h"
#include "engine/World.h"
#include "engine/render/CharacterModel.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/Renderer.h"
#include "engine/render/SceneCamera.h"
#include "engine/render/SceneRenderer.h"
#include "engine/render/Text3D.h"

namespace engine::test {
namespace {

// Holds a live world and the scene renderer drawing it, so a test builds objects, calls Draw and
// reads pixels or stats back. The read methods look at whichever render target is active, so they
// make sense only after a Draw.
class SceneRendererTest : public GpuTest {
 protected:
  void SetUp() override {
    GpuTest::SetUp();
    // GTEST_SKIP in the base SetUp returns from that function alone, so this one has to check and
    // leave by itself before it touches the renderer.
    if (IsSkipped()) return;
    renderer.BeginFrame();
  }
  // A camera at z = -10 looking along +z at the origin, black sky.
  SceneCamera* AddCamera() {
    GameObject* go = world.CreateObject("Camera");
    go->transform().SetPosition({0, 0, -10});
    auto* cam = go->AddComponent<SceneCamera>();
    cam->backgroundColor = Color::Black();
    return cam;
  }
  // The default unlit shader leaves the colour unshaded, so tests can compare a pixel with the
  // exact colour passed in here.
  MeshRenderer* AddCube(const std::string& name, Vector3 where, Color color, const std::string& shader = "unlit") {
    GameObject* go = world.CreateObject(name);
    go->SetActive(false);  // fields first, then Awake builds the mesh
    auto* mr = go->AddComponent<MeshRenderer>();
    mr->primitive = "cube";
    mr->color = color;
    mr->shader = shader;
    go->transform().SetPosition(where);
    go->SetActive(true);
    return mr;
  }
  int Draw() { return scene.Draw(world, {kWidth, kHeight}); }
  // Reads the whole target back on each call and cuts the position down to whole pixels. The z
  // that WorldToScreenPoint supplies is ignored.
  Color PixelAt(Vector3 screen) const {
    const Image img = RenderTexture::ReadActivePixels(0, 0, kWidth, kHeight, TextureFormat::RGBA8);
    return img.GetPixel(static_cast<int>(screen.x), static_cast<int>(screen.y));
  }

  World world;
  Renderer renderer;
  // Members are constructed in declaration order, and this one takes the renderer, so it has to
  // stay below it.
  SceneRenderer scene{renderer};
};

TEST_F(SceneRendererTest, WithoutACameraItClearsToTheSkyAndDrawsNothing) {
  AddCube("Cube", {0, 0, 0}, Color(1, 0, 0, 1));
  EXPECT_EQ(Draw(), 0);
  const Color sky = PixelAt({kWidth / 2.0f, kHeight / 2.0f, 0});
  // Red and blue are equal in black and red is larger on the cube, so more blue than red rules out
  // both.
  EXPECT_GT(sky.b, sky.r) << "a blue sky, not black and not the cube";
}

TEST_F(SceneRendererTest, CubeLandsWhereTheMainCameraProjectsIt) {
  SceneCamera* cam = AddCamera();
  // Off centre on both axes, so a mirrored or flipped image would put the cube on one of the two
  // spots checked for black below.
  const Vector3 where(1.5f, 1.0f, 0);
  AddCube("Cube", where, Color(1, 0, 0, 1));
  EXPECT_EQ(Draw(), 1);
  const Camera c = cam->ToCamera({kWidth, kHeight});
  const Vector3 hit = c.WorldToScreenPoint(where);
  EXPECT_EQ(PixelAt(hit), Color(1, 0, 0, 1));
  EXPECT_EQ(PixelAt(c.WorldToScreenPoint({-where.x, where.y, 0})), Color::Black()) << "x must not be mirrored";
  EXPECT_EQ(PixelAt(c.WorldToScreenPoint({where.x, -where.y, 0})), Color::Black()) << "y must not be flipped";
}

TEST_F(SceneRendererTest, HiddenAndDisabledRenderersAreSkipped) {
  AddCamera();
  AddCube("Shown", {0, 0, 0}, Color(1, 0, 0, 1));
  // The two ways to hide a cube: here its whole object is inactive, on the next line the object
  // stays active and its component is off.
  AddCube("Hidden", {2, 0, 0}, Color(0, 1, 0, 1))->gameObject().SetActive(false);
  AddCube("Disabled", {-2, 0, 0}, Color(0, 0, 1, 1))->SetEnabled(false);
  EXPECT_EQ(Draw(), 1);
}

TEST_F(SceneRendererTest, MainCameraTagWinsOverTheFirstCamera) {
  // Created first, so picking the first camera would give black. The world holds nothing drawable,
  // so the pixel at (1, 1) shows the background of the camera that was chosen.
  AddCamera();  // black sky
  GameObject* go = world.CreateObject("Main");
  go->SetTag("MainCamera");
  go->AddComponent<SceneCamera>()->backgroundColor = Color(0, 1, 0, 1);
  Draw();
  EXPECT_EQ(PixelAt({1, 1, 0}), Color(0, 1, 0, 1));
}

TEST_F(SceneRendererTest, CrowdCostsTheSameDrawCallsFrom100To3000Characters) {
  AddCamera();
  std::map<int, int> calls;
  int made = 0;
  for (int n : {100, 190, 1000, 3000}) {
    // The count carries over between rounds and the world keeps growing: the round for 190 adds 90
    // characters to the 100 already there.
    for (; made < n; ++made) {
      GameObject* go = world.CreateObject("Follower");
      // Rows of 60, 0.3 apart, from x = -9 to 8.7, each row one unit further back. Character 61
      // lands at x = -8.7, z = 1.
      go->transform().SetPosition({static_cast<float>(made % 60) * 0.3f - 9, 0, static_cast<float>(made / 60)});
      go->AddComponent<CharacterModel>();
    }
    // Starts the statistics again, so the instance count below covers this one draw and not the
    // sum of the rounds.
    renderer.BeginFrame();
    calls[n] = Draw();
    EXPECT_EQ(renderer.stats().instances, n * 7) << "every part of every character is an instance";
  }
  // The key 100 is already in the map, so the lookup inserts nothing while the loop walks it.
  for (const auto& [n, c] : calls) EXPECT_EQ(c, calls[100]) << n << " characters";
  // Equal counts alone could still be equally high, so this also sets a ceiling.
  EXPECT_LE(calls[100], 8);
  std::printf("draw calls: %d for 190 characters, %d for 3000\n", calls[190], calls[3000]);
  RecordProperty("drawCalls190", calls[190]);
  RecordProperty("drawCalls3000", calls[3000]);
}

TEST_F(SceneRendererTest, HiddenCharactersAreNotDrawn) {
  AddCamera();
  for (int i = 0; i < 5; ++i) {
    GameObject* go = world.CreateObject("Follower");
    go->AddComponent<CharacterModel>();
    if (i < 3) go->SetActive(false);  // pooled followers wait hidden
  }
  Draw();
  // Five are made and the first three are hidden, which leaves 2 characters of 7 parts, 14
  // instances.
  EXPECT_EQ(renderer.stats().instances, 2 * 7);
}

TEST_F(SceneRendererTest, LabelIsDrawnInItsColourAndHidesBehindWalls) {
  AddCamera();
  GameObject* go = world.CreateObject("Label");
  auto* label = go->AddComponent<Text3D>();
  label->text = "IIIII";
  label->size = 6;
  label->color = Color(1, 1, 0, 1);
  Draw();
  const Vector3 mid(kWidth / 2.0f, kHeight / 2.0f, 0);
  // The exact glyph pixels depend on the font; some of the middle row is yellow.
  const Image img = RenderTexture::ReadActivePixels(0, 0, kWidth, kHeight, TextureFormat::RGBA8);
  int yellow = 0;
  for (int x = 0; x < kWidth; ++x) {
    const Color c = img.GetPixel(x, static_cast<int>(mid.y));
    // The comparison adds 1 or 0. Asking for low blue keeps white or grey pixels out of the count.
    yellow += c.r > 0.8f && c.g > 0.8f && c.b < 0.2f;
  }
  EXPECT_GT(yellow, 3);

  // A wall between the camera and the label hides it.
  MeshRenderer* wall = AddCube("Wall", {0, 0, -3}, Color(0, 0, 1, 1));
  wall->gameObject().transform().SetLocalScale({20, 20, 1});
  renderer.BeginFrame();
  Draw();
  EXPECT_EQ(PixelAt(mid), Color(0, 0, 1, 1));
}

// A small game-like frame (track, crowd, a gate label, a puff of particles)
// drawn larger and kept as scene_crowd.png in the build folder to look at.
TEST_F(SceneRendererTest, CrowdOnATrackIsLitInItsOwnColour) {
  GameObject* camGo = world.CreateObject("Camera");
  camGo->transform().SetPosition({0, 7, -9});
  camGo->transform().SetEulerAngles({35, 0, 0});
  camGo->AddComponent<SceneCamera>();
  world.CreateObject("Sun")->AddComponent<DirectionalLight>()->gameObject().transform().SetEulerAngles({50, -30, 0});
  // Centred half a unit down with a height scale of 1, so the top of a unit cube is at y = 0,
  // where the followers stand.
  MeshRenderer* track = AddCube("Track", {0, -0.5f, 20}, Color(0.9f, 0.9f, 0.92f, 1), "lit");
  track->transform().SetLocalScale({8, 1, 60});
  const Color blue(0.2f, 0.45f, 0.95f, 1);
  for (int i = 0; i < 40; ++i) {
    GameObject* go = world.CreateObject("Follower");
    // A sunflower spiral: 2.4 radians is close to the golden angle, and the square root keeps the
    // density even. Follower 0 stands at the origin and follower 39 about 2.19 out, well inside
    // the track's 8 units of width.
    const float a = static_cast<float>(i) * 2.4f, r = 0.35f * std::sqrt(static_cast<float>(i));
    go->transform().SetPosition({r * std::cos(a), 0, r * std::sin(a)});
    auto* c = go->AddComponent<CharacterModel>();
    c->color = blue;
    c->scale = 0.8f;
  }
  GameObject* gate = world.CreateObject("Gate");
  gate->transform().SetPosition({0, 2.5f, 8});
  auto* label = gate->AddComponent<Text3D>();
  label->text = "x2";
  label->size = 1.5f;

  RenderTexture big(270, 480, TextureFormat::RGBA8, true);
  ASSERT_TRUE(big.Create());
  RenderTexture::SetActive(&big);
  renderer.BeginFrame();
  const int calls = scene.Draw(world, {270, 480});
  // Must come before the target is unset on the next line, because it reads the active target.
  // Unsetting also keeps the local texture from staying active after it is destroyed.
  Image img = RenderTexture::ReadActivePixels(0, 0, 270, 480, TextureFormat::RGBA8);
  RenderTexture::SetActive(nullptr);
  img.WritePNG("scene_crowd.png");
  EXPECT_LE(calls, 1 + 5 + 2) << "track, the crowd's part meshes, the label and its shadow";

  // Follower 0 stands at the origin, so a point 0.55 up is on its body. The camera gets the same
  // 270 x 480 as the draw, or the projected point would not match the image.
  const Vector3 at = world.FindObjectOfType<SceneCamera>()->ToCamera({270, 480}).WorldToScreenPoint({0, 0.55f, 0});
  const Color c = img.GetPixel(static_cast<int>(at.x), static_cast<int>(at.y));
  // Grey, white and black have equal channels and fail here; the next check rejects a body that is
  // blue but nearly black.
  EXPECT_GT(c.b, c.r + 0.2f) << "a lit blue body, not black or white";
  EXPECT_GT(c.b, 0.35f);
}

}  // namespace
}  // namespace engine::test
