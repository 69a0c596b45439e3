// The showcase scene (the development entry of the scene list) holds the
// components no level needs; run headless, each one is there and does its job.
#include <gtest/gtest.h>

#include <string>

#include "../framework/GameSceneFixture.h"
#include "digging/AwakeCircleClipper.h"
#include "engine/Input.h"
#include "engine/UI.h"
#include "engine/render/MeshRenderer.h"
#include "presentation/CurveShapeDeformer.h"
#include "presentation/DummyAI.h"
#include "presentation/ObjectScaleEffectorDeformer.h"
#include "presentation/ProfileManager.h"
#include "presentation/ShowSystemInfo.h"
#include "presentation/SimpleBlendShape.h"
#include "presentation/Switch.h"
#include "presentation/WebCamController.h"
#include "presentation/Cube.h"

namespace {

using engine::Vector3;

class ShowcaseTest : public crowdig_test::GameSceneTest {
 protected:
  static constexpr int kShowcaseScene = 3;
  static constexpr float kStep = 0.02f;

  template <class T>
  T& On(const std::string& path) {
    T* c = Object(path).GetComponent<T>();
    if (!c) throw std::runtime_error(path + " lacks the component under test");
    EXPECT_TRUE(c->isActiveAndEnabled()) << path;
    return *c;
  }
};

TEST_F(ShowcaseTest, EveryComponentIsAliveAndDoesItsJob) {
  world_ = std::make_unique<engine::World>(CROWDIG_ASSET_DIR);
  world_->LoadSceneList();
  ASSERT_EQ(world_->sceneList().at(kShowcaseScene), "scenes/showcase.json");
  EXPECT_TRUE(world_->ValidateScene(kShowcaseScene).empty());
  ProfileManager::_Instance = nullptr;
  world_->LoadSceneNow(kShowcaseScene);
  engine::Input::Reset();
  engine::Input::SetKey(engine::Key::Up, true);  // the effector walks forward on the arrow key
  const Vector3 effectorStart = Object("Effector").transform().position();
  for (int i = 0; i < 30; ++i) {
    engine::Input::BeginFrame();
    Frame(kStep);
  }
  engine::Input::Reset();

  On<Cube>("Marker");
  EXPECT_EQ(ProfileManager::Instance(), &On<ProfileManager>("Profiles"));

  // DummyAI: 0.02 forward a frame.
  On<DummyAI>("Effector");
  EXPECT_NEAR(Object("Effector").transform().position().z - effectorStart.z, 30 * DummyAI::kStep, 1e-4f);

  // Halfway from a unit cube to one three high.
  const SimpleBlendShape& blend = On<SimpleBlendShape>("Blend");
  ASSERT_TRUE(blend.deformingMesh);
  float top = 0;
  for (const Vector3& v : Object("Blend").GetComponent<engine::MeshRenderer>()->mesh->vertices) top = std::max(top, v.y);
  EXPECT_NEAR(top, 1.0f, 1e-5f);

  // Bent sideways by height: the top leans out by half the multiplier, the bottom stays.
  const CurveShapeDeformer& bent = On<CurveShapeDeformer>("Bent");
  ASSERT_TRUE(bent.deformingMesh);
  for (size_t i = 0; i < bent.originalVertices.size(); ++i) {
    const Vector3 from = bent.originalVertices[i], to = bent.deformingMesh->vertices[i];
    EXPECT_NEAR(to.x - from.x, from.y > 0 ? 0.5f : 0.0f, 1e-5f) << i;
  }

  // The cube the effector started on grew; the far one kept its scale.
  On<ObjectScaleEffectorDeformer>("ScaledRow");
  EXPECT_GT(Object("ScaledRow/Near").transform().localScale().y, 1.5f);
  EXPECT_EQ(Object("ScaledRow/Far").transform().localScale(), Vector3(1));

  // Awake turned the diameter into the radius it reports.
  const AwakeCircleClipper& circle = On<AwakeCircleClipper>("AwakeCircle");
  EXPECT_FLOAT_EQ(circle.radius, 0.4f);
  EXPECT_TRUE(circle.CheckBlockOverlapping(circle.clipPosition, 0.1f));
  EXPECT_FLOAT_EQ(circle.GetBounds().upperPoint.x, 5.4f);

  // Headless: no camera, a null graphics interface.
  On<WebCamController>("Canvas/CameraPreview");
  EXPECT_EQ(On<engine::Text>("Canvas/CameraLog").text, "No camera detected");
  ASSERT_TRUE(On<engine::Button>("Canvas/MirrorX").Tap());  // before a start-up: nothing to mirror, no harm
  On<ShowSystemInfo>("Canvas/SystemInfo");
  EXPECT_EQ(On<engine::Text>("Canvas/SystemInfo").text.rfind("Null-", 0), 0u) << On<engine::Text>("Canvas/SystemInfo").text;

  // A press slides the switch on.
  const Switch& toggle = On<Switch>("Canvas/Switch");
  ASSERT_TRUE(On<engine::Button>("Canvas/Switch").Tap());
  for (int i = 0; i < 10; ++i) Frame(kStep);
  EXPECT_TRUE(toggle.IsOn());
  EXPECT_EQ(toggle.slider()->value, 1.0f);

  EXPECT_EQ(Errors(), std::vector<std::string>{});
}

}  // namespace
