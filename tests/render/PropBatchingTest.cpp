// Repeated props, labels and particle effects cost a fixed number of draw
// calls however many there are, and look exactly as drawn one by one.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "GpuTest.h"
#include "engine/World.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/ParticleRenderer.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/Renderer.h"
#include "engine/render/SceneCamera.h"
#include "engine/render/SceneRenderer.h"
#include "engine/render/Text3D.h"

namespace engine::test {
namespace {

constexpr int kW = 160, kH = 120;

// The largest channel difference between two pictures of the same size.
int LargestDifference(const Image& a, const Image& b) {
  int worst = 0;
  // The bytes widen to int before the subtraction, so 10 against 14 gives 4 instead of wrapping.
  // The loop follows the size of a, so b must hold at least as many bytes.
  for (size_t i = 0; i < a.pixels().size(); ++i) worst = std::max(worst, std::abs(a.pixels()[i] - b.pixels()[i]));
  return worst;
}

// Draws one small scene in two ways into its own target and lets tests compare the pictures.
// AddProp records its renderers in props, so DrawOneByOne can replay what the scene renderer drew
// from the world. Objects added to the world directly, such as labels, are not in that list.
class PropBatchingTest : public GpuTest {
 protected:
  void SetUp() override {
    GpuTest::SetUp();
    // A skip raised in the base SetUp returns from that function alone, so this one has to stop by
    // itself before it touches the GPU.
    if (IsSkipped()) return;
    ASSERT_TRUE(target.Create());
    RenderTexture::SetActive(&target);
    GameObject* cam = world.CreateObject("Camera");
    cam->transform().SetPosition({0, 6, -14});
    cam->transform().SetEulerAngles({20, 0, 0});
    camera = cam->AddComponent<SceneCamera>();
    camera->backgroundColor = Color::Black();
    GameObject* sun = world.CreateObject("Sun");
    sun->transform().SetEulerAngles({50, -30, 0});
    light = sun->AddComponent<DirectionalLight>();
  }
  // Lets go of target before the fixture's members are destroyed.
  void TearDown() override { RenderTexture::SetActive(nullptr); }

  MeshRenderer* AddProp(const std::string& primitive, Vector3 size, Vector3 where, Vector3 euler, Color color) {
    GameObject* go = world.CreateObject(primitive);
    go->SetActive(false);  // fields first, then Awake builds the mesh
    auto* mr = go->AddComponent<MeshRenderer>();
    mr->primitive = primitive;
    mr->size = size;
    mr->color = color;
    go->transform().SetPosition(where);
    go->transform().SetEulerAngles(euler);
    go->SetActive(true);
    // The order of adding is the order DrawOneByOne draws in, and tests pick props by this index.
    props.push_back(mr);
    return mr;
  }

  // Through the scene renderer; returns its draw calls.
  int DrawScene(Image& out) {
    // A new frame starts the draw counter afresh, so the statistics read after a picture describe
    // that picture alone.
    renderer.BeginFrame();
    const int calls = scene.Draw(world, {kW, kH});
    out = RenderTexture::ReadActivePixels(0, 0, kW, kH, TextureFormat::RGBA8);
    return calls;
  }
  // Every prop in its own draw with its own material, under the same camera
  // and light: how the scene looked before props were batched.
  Image DrawOneByOne() {
    renderer.BeginFrame();
    const Camera c = camera->ToCamera({kW, kH});
    RenderTexture::ClearActive(c.backgroundColor);
    renderer.SetCamera(c);
    renderer.SetLighting(light->ToLighting());
    for (MeshRenderer* mr : props) {
      // A span of one item leaves the renderer nothing to merge, so each prop costs one draw call.
      const DrawItem item{mr->mesh.get(), mr->sharedMaterial.get(), mr->transform().localToWorldMatrix(), -1};
      renderer.Draw(std::span<const DrawItem>(&item, 1));
    }
    return RenderTexture::ReadActivePixels(0, 0, kW, kH, TextureFormat::RGBA8);
  }

  RenderTexture target{kW, kH, TextureFormat::RGBA8, true};
  World world;
  Renderer renderer;
  // Built from renderer, so it has to be declared after it: members are initialised in order of
  // declaration.
  SceneRenderer scene{renderer};
  SceneCamera* camera = nullptr;
  DirectionalLight* light = nullptr;
  std::vector<MeshRenderer*> props;
};

struct PropCase {
  const char* name;
  const char* primitive;
  bool mixedSizes;  // every copy a different size (and unevenly scaled)
};
// GoogleTest finds this by name and prints the case's name in failures, where it would otherwise
// dump the raw bytes of the struct.
void PrintTo(const PropCase& c, std::ostream* os) { *os << c.name; }

class PropBatchingCases : public PropBatchingTest, public ::testing::WithParamInterface<PropCase> {};

TEST_P(PropBatchingCases, ManyCopiesAreOneDrawAndLookAsDrawnOneByOne) {
  const PropCase& c = GetParam();
  const int rows = 6, columns = 8;
  for (int i = 0; i < rows * columns; ++i) {
    // Column and row of a grid of 8 by 6. For i = 19 they are 3 and 2, so a mixed size is (0.7,
    // 0.8, 0.55) and the position is (-0.8, 0.5, 3.2).
    const float fx = static_cast<float>(i % columns), fz = static_cast<float>(i / columns);
    const Vector3 size = c.mixedSizes ? Vector3(0.4f + 0.1f * fx, 0.5f + 0.15f * fz, 0.3f + 0.05f * (fx + fz))
                                      : Vector3(0.7f);
    // Turned every way, so lighting shows a wrong normal on any face.
    AddProp(c.primitive, size, {fx * 1.6f - 5.6f, 0.5f, fz * 1.6f}, {fx * 17, fz * 29 + fx * 11, fz * 13},
            Color(0.3f + 0.08f * fx, 0.9f - 0.1f * fz, 0.5f, 1));
  }
  Image batched;
  const int calls = DrawScene(batched);
  EXPECT_EQ(calls, 1) << "one instanced draw for all " << rows * columns << " copies";
  // Drawn second on purpose: the statistics checked next belong to the latest frame and must show
  // 48 separate draws.
  const Image single = DrawOneByOne();
  EXPECT_EQ(renderer.stats().drawCalls, rows * columns);
  // Two steps out of 255 allow for the two paths rounding differently; a wrong normal, colour or
  // place would differ by far more.
  EXPECT_LE(LargestDifference(batched, single), 2) << "the same picture, up to rounding";
}

// Uneven sizes are tried on cubes and cylinders, while spheres and capsules keep one uniform size.
// The last argument turns each case's name into the test's suffix, so names must be unique and use
// just letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Primitives, PropBatchingCases,
                         ::testing::Values(PropCase{"cubes", "cube", false}, PropCase{"cubes_any_size", "cube", true},
                                           PropCase{"cylinders_any_size", "cylinder", true},
                                           PropCase{"spheres", "sphere", false},
                                           PropCase{"capsules", "capsule", false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(PropBatchingTest, ATintedOrTexturedPropKeepsItsOwnDraw) {
  for (int i = 0; i < 4; ++i) AddProp("cube", Vector3(1), {i * 2.0f - 3, 0.5f, 2}, {0, 0, 0}, Color(1, 0, 0, 1));
  // A material with properties of its own (a texture, a mask) is not the
  // plain lit look the instanced shader reproduces.
  props[0]->material()->SetFloat("_Glow", 1);
  // A different shader is reason enough to leave the batch. Props 2 and 3 still share a draw, so
  // the count is 1 + 1 + 1 = 3.
  props[1]->material()->shader = "unlit";
  Image batched;
  EXPECT_EQ(DrawScene(batched), 3) << "the two others together, the odd ones alone";
  EXPECT_LE(LargestDifference(batched, DrawOneByOne()), 2);
}

TEST_F(PropBatchingTest, LabelsOfOneFontAreOneDraw) {
  for (int i = 0; i < 10; ++i) {
    GameObject* go = world.CreateObject("Gate");
    go->transform().SetPosition({i * 1.2f - 5.4f, 2, 4});
    auto* label = go->AddComponent<Text3D>();
    label->text = "+" + std::to_string(i);
    label->size = 0.8f;
  }
  Image img;
  EXPECT_EQ(DrawScene(img), 1) << "ten labels and their shadows";
  int lit = 0;
  // Steps over four bytes at a time, so it looks at the red channel of each pixel and counts the
  // bright ones against the black background.
  for (size_t i = 0; i < img.pixels().size(); i += 4) lit += img.pixels()[i] > 200;
  // More than 40 bright pixels means over four per label on average; a total cannot tell which
  // label they came from.
  EXPECT_GT(lit, 10 * 4) << "every label shows";
}

TEST_F(PropBatchingTest, ParticleEffectsAreOneDrawAndLookAsDrawnOneByOne) {
  std::vector<ParticleSystem> effects;
  for (int i = 0; i < 12; ++i) {
    ParticleSettings s;
    // The colour shifts with i, from red 0.2 and blue 1 to red 0.86 and blue 0.45, so an effect
    // drawn in its neighbour's colour changes the picture. At alpha 0.6 the order of blending
    // shows too, because the effects stand 0.5 apart with particles of size 0.8 and overlap.
    s.startColor = Color(0.2f + 0.06f * static_cast<float>(i), 0.5f, 1.0f - 0.05f * static_cast<float>(i), 0.6f);
    s.startSize = 0.8f;
    s.rateOverTime = 40;
    uint32_t seed = 7u + static_cast<uint32_t>(i);
    // The lambda copies seed and advances its own copy, so each effect has an independent,
    // repeatable stream.
    effects.emplace_back(s, [seed]() mutable {
      seed = seed * 1664525u + 1013904223u;
      return static_cast<float>(seed >> 8) / static_cast<float>(1u << 24);
    });
    effects.back().transform = glm::translate(Matrix4(1), Vector3(i * 0.5f - 3, 1, 2));
    effects.back().Play();
    // Twenty steps make a third of a second, about 13 particles per effect at a rate of 40. No
    // effect is stepped after this, so both pictures show the same particles.
    for (int f = 0; f < 20; ++f) effects.back().Simulate(1.0f / 60);
  }
  Camera c = camera->ToCamera({kW, kH});
  ParticleRenderer particles;
  auto draw = [&](bool together) {
    renderer.BeginFrame();
    RenderTexture::ClearActive(Color::Black());
    renderer.SetCamera(c);
    std::vector<const ParticleSystem*> all;
    // Pointers are taken once the vector is full; growing it earlier could have moved the effects
    // and left the pointers dangling.
    for (const ParticleSystem& e : effects) all.push_back(&e);
    // The list goes in as one call, which should cost one draw, while the other branch makes a
    // call and a draw per effect. Camera and background are the same for both.
    if (together) particles.Draw(renderer, c, all);
    else
      for (const ParticleSystem* e : all) particles.Draw(renderer, c, *e);
    return RenderTexture::ReadActivePixels(0, 0, kW, kH, TextureFormat::RGBA8);
  };
  const Image together = draw(true);
  EXPECT_EQ(renderer.stats().drawCalls, 1);
  const Image apart = draw(false);
  EXPECT_EQ(renderer.stats().drawCalls, 12);
  EXPECT_LE(LargestDifference(together, apart), 1);
}

}  // namespace
}  // namespace engine::test
