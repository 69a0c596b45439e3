/*
 * Draws meshes and crowds through Renderer and checks them by pixels and by the renderer's
 * counters. The fixture sets up a camera, a new frame and a black background, and tests use the
 * camera's own projection to find the pixel to read. Shader loading is tested with files written
 * to a temporary folder and with the shaders the engine ships. The camera conversions at the end
 * run without a GPU.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>

#include <glm/gtc/matrix_transform.hpp>

#include "engine/render/CrowdRenderer.h"
#include "engine/render/PrimitiveMesh.h"
#include "engine/render/Renderer.h"
#include "GpuTest.h"

namespace engine::test {
namespace {

class SceneDrawTest : public GpuTest {
 protected:
  void SetUp() override {
    GpuTest::SetUp();
    if (IsSkipped()) return;
    camera.SetPixelSize({kWidth, kHeight});
    camera.LookAt({0, 2, -10}, {0, 2, 0});
    renderer.SetCamera(camera);
    renderer.BeginFrame();
    RenderTexture::ClearActive(Color::Black());
  }
  Color PixelAt(const Vector3& screen) const {
    // Reads the whole frame back on each call, so it sees whatever has been drawn so far. The
    // fraction of the screen position is dropped and its depth ignored.
    const Image img = RenderTexture::ReadActivePixels(0, 0, kWidth, kHeight, TextureFormat::RGBA8);
    return img.GetPixel(static_cast<int>(screen.x), static_cast<int>(screen.y));
  }
  Camera camera;
  Renderer renderer;
};

TEST_F(SceneDrawTest, QuadDrawnThroughAPassLandsWhereTheCameraProjectsIt) {
  const Mesh quad = PrimitiveMesh::Quad(1, 1);
  Material red("unlit");
  red.color = Color(1, 0, 0, 1);
  // Off centre in both x and y, so a picture flipped on either axis misses the pixel that is
  // checked.
  const Vector3 where(2.5f, 3.5f, 0);
  const DrawItem item{&quad, &red, glm::translate(Matrix4(1), where), 0};
  renderer.Draw({&item, 1});

  const Vector3 hit = camera.WorldToScreenPoint(where);
  // Keeps the pixel lookup inside the image, where it can show whether the quad is there.
  ASSERT_GT(hit.x, 0);
  ASSERT_LT(hit.x, kWidth);
  EXPECT_EQ(PixelAt(hit), Color(1, 0, 0, 1));
  const Vector3 mirrored = camera.WorldToScreenPoint(Vector3(-where.x, where.y, 0));
  EXPECT_EQ(PixelAt(mirrored), Color(0, 0, 0, 1)) << "x must not be mirrored";
  EXPECT_EQ(renderer.stats().drawCalls, 1);
}

TEST_F(SceneDrawTest, BackFacesAreCulledForLitMeshes) {
  Mesh cube = PrimitiveMesh::Cube();
  Material lit("lit");
  // Seen from inside, every face of a cube is a back face.
  camera.LookAt({0, 0, 0}, {0, 0, 1});
  // The renderer is given the camera again after each move, before the draw that should use it.
  renderer.SetCamera(camera);
  const DrawItem item{&cube, &lit, glm::scale(Matrix4(1), Vector3(4)), -1};
  renderer.Draw({&item, 1});
  EXPECT_EQ(PixelAt({kWidth / 2.0f, kHeight / 2.0f, 0}), Color(0, 0, 0, 1));
  camera.LookAt({0, 0, -10}, {0, 0, 0});
  renderer.SetCamera(camera);
  // Nothing is cleared between the draws, but the first one left this pixel black, so the red
  // found next comes from the outside view.
  renderer.Draw({&item, 1});
  EXPECT_GT(PixelAt({kWidth / 2.0f, kHeight / 2.0f, 0}).r, 0.2f);
}

TEST_F(SceneDrawTest, MeshIsUploadedAgainOnlyAfterItChanged) {
  Mesh quad = PrimitiveMesh::Quad();
  Material m("unlit");
  const DrawItem item{&quad, &m, Matrix4(1), 0};
  for (int i = 0; i < 3; ++i) renderer.Draw({&item, 1});
  // Three draws of an unchanged mesh share one upload.
  EXPECT_EQ(renderer.meshes().uploadCount(), 1u);
  quad.vertices[0].x -= 0.1f;
  // Editing vertices directly goes unnoticed until Touch marks the mesh as changed; the next draw
  // then uploads it once more.
  quad.Touch();
  renderer.Draw({&item, 1});
  EXPECT_EQ(renderer.meshes().uploadCount(), 2u);
}

TEST_F(SceneDrawTest, InstancedCrowdCostsTheSameDrawCallsAtAnySize) {
  CrowdRenderer crowd;
  std::map<int, int> drawCalls;
  for (int count : {100, 190, 3000}) {
    // The same crowd object is used for each size, so it is emptied first; leftovers would break
    // the instance count below.
    crowd.Clear();
    for (int i = 0; i < count; ++i) {
      // Rows of 60 characters, 0.6 apart: i = 61 is column 1 of row 1, at x = -17.4 and z = 0.6.
      const Matrix4 root = glm::translate(Matrix4(1), Vector3((i % 60) * 0.6f - 18, 0, (i / 60) * 0.6f));
      crowd.Add(root, HumanoidPose{}, Color(0.2f, 0.5f, 1, 1));
    }
    renderer.BeginFrame();
    crowd.Draw(renderer);
    drawCalls[count] = renderer.stats().drawCalls;
    // Each character adds one instance per joint, so instances grow with the crowd while draw
    // calls stay at no more than one per joint.
    EXPECT_EQ(renderer.stats().instances, count * kHumanoidJointCount);
  }
  std::printf("instanced crowd draw calls: 190 characters -> %d, 3000 characters -> %d\n", drawCalls[190],
              drawCalls[3000]);
  EXPECT_EQ(drawCalls[100], drawCalls[3000]);
  EXPECT_EQ(drawCalls[190], drawCalls[3000]);
  EXPECT_LE(drawCalls[3000], kHumanoidJointCount);
}

TEST_F(SceneDrawTest, InstancedCharacterShowsUpAtItsPosition) {
  CrowdRenderer crowd;
  crowd.Add(glm::translate(Matrix4(1), Vector3(2, 0, 0)), HumanoidPose{}, Color(0, 1, 0, 1));
  crowd.Draw(renderer);
  const Vector3 torso = camera.WorldToScreenPoint({2, 0.75f, 0});
  EXPECT_GT(PixelAt(torso).g, 0.3f);
  // The mirrored spot has to stay black, so a character placed on the wrong side fails here as
  // well.
  EXPECT_EQ(PixelAt(camera.WorldToScreenPoint({-2, 0.75f, 0})), Color(0, 0, 0, 1));
}

TEST_F(SceneDrawTest, BrokenShaderErrorNamesTheFile) {
  const std::filesystem::path dir = std::filesystem::temp_directory_path() / "crowdig_shader_test";
  std::filesystem::create_directories(dir);
  // The vertex stage is valid, so the reported error has to come from the fragment file and name
  // it.
  std::ofstream(dir / "broken.vert") << "layout(location = 0) in vec3 a_Position;\nvoid main() { gl_Position = vec4(a_Position, 1.0); }\n";
  std::ofstream(dir / "broken.frag") << "out vec4 o;\nvoid main() {\n  o = vec4(undefinedThing);\n}\n";
  std::ofstream(dir / "badpass.vert") << "void main() { gl_Position = vec4(0.0); }\n";
  // The GLSL is fine here; the unknown blend value in the pass line is what must be refused, with
  // file and line number.
  std::ofstream(dir / "badpass.frag") << "// @pass 0 blend=sideways\nout vec4 o;\nvoid main() { o = vec4(1.0); }\n";
  struct Case {
    const char* name;
    std::string mustMention;
  };
  for (const Case& c : {Case{"broken", "broken.frag (pass 0) does not compile"},
                        Case{"badpass", "badpass.frag:1: 'blend=sideways'"},
                        Case{"missing", "cannot read shader"}}) {
    // A new library for each case, so no result is carried over from the one before. The case
    // called missing has no files at all.
    ShaderLibrary lib(dir.string());
    std::string error;
    EXPECT_EQ(lib.Get(c.name, &error), nullptr) << c.name;
    EXPECT_NE(error.find(c.mustMention), std::string::npos) << error;
  }
  std::filesystem::remove_all(dir);
}

TEST_F(SceneDrawTest, EveryShippedShaderBuilds) {
  for (const char* name : {"unlit", "lit", "lit_instanced", "ui", "text", "particle", "brush", "face", "wall"}) {
    std::string error;
    Shader* s = renderer.shaders().Get(name, &error);
    EXPECT_NE(s, nullptr) << error;
    // The null check keeps a failed load from crashing the test. The four brush passes are the Sub
    // pair, 0 and 1, and the Add pair, 2 and 3.
    if (s && std::string(name) == "brush") {
      EXPECT_EQ(s->passCount(), 4);
    }
  }
}

// Screen and world conversions need no GL.
TEST(CameraTest, ScreenToWorldInvertsWorldToScreen) {
  Camera cam;
  cam.SetPixelSize({540, 960});
  cam.fieldOfView = 50;
  // Tilted and turned away from the axes, so a swapped axis or a wrong sign in either conversion
  // cannot cancel out.
  cam.SetPose({1, 6, -8}, QuaternionFromEuler({30, 10, 0}));
  // The z of a screen point is its depth in front of the camera. The points cover the centre, two
  // opposite corners and depths from 1 to 40.
  for (const Vector3 screen : {Vector3(270, 480, 5), Vector3(0, 0, 1), Vector3(540, 960, 40), Vector3(100, 800, 12.5f)}) {
    const Vector3 world = cam.ScreenToWorldPoint(screen);
    const Vector3 back = cam.WorldToScreenPoint(world);
    EXPECT_NEAR(back.x, screen.x, 1e-2f);
    EXPECT_NEAR(back.y, screen.y, 1e-2f);
    EXPECT_NEAR(back.z, screen.z, 1e-3f);
  }
  // The screen centre at depth d lies d along forward.
  const Vector3 centre = cam.ScreenToWorldPoint({270, 480, 10});
  const Vector3 expected = cam.position() + cam.forward() * 10.0f;
  EXPECT_NEAR(glm::distance(centre, expected), 0.0f, 1e-4f);
  // Right of the screen is +x for an unrotated camera.
  Camera plain;
  EXPECT_GT(plain.ScreenToWorldPoint({500, 480, 10}).x, 0.0f);
}

}  // namespace
}  // namespace engine::test
