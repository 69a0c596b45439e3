/*
 * Puts one behaviour at a time on a new object, advances the world with fixed tick lengths and
 * compares the resulting transforms, texts and materials with worked values. Key state and the
 * camera device source are static, so they outlive a world and have to be reset between tests and
 * cases. The webcam tests share a helper that installs a made-up device list and wires the
 * controller before the tick in which it starts. Fields such as the log text are assigned after
 * the component is added but before that tick.
 */
#include <gtest/gtest.h>

#include <sys/utsname.h>

#include <cmath>
#include <string>
#include <vector>

#include "engine/Input.h"
#include "engine/Log.h"
#include "engine/UI.h"
#include "engine/World.h"
#include "presentation/DummyAI.h"
#include "presentation/ProfileManager.h"
#include "presentation/Rotate.h"
#include "presentation/ShowSystemInfo.h"
#include "presentation/WebCamController.h"

namespace {

using engine::Key;
using engine::Vector3;
using engine::Vector4;

class SmallBehaviourTest : public ::testing::Test {
 protected:
  void SetUp() override {
    engine::Log::SetQuiet(true);
    engine::Input::Reset();
  }
  void TearDown() override {
    engine::Input::Reset();
    // The source is a static callable, so the next test would see this test's devices if it stayed
    // set.
    WebCamTexture::deviceSource = nullptr;
  }
  engine::World world_;
};

// Angle about local z after the object was turned, in (-180, 180].
float ZAngle(const engine::Transform& t) {
  // Follows where local x ends up in the x-y plane, which gives the turn only while the object
  // rotates about z alone.
  const Vector3 x = t.localRotation() * Vector3(1, 0, 0);
  return std::atan2(x.y, x.x) * 180.0f / 3.14159265f;
}

TEST_F(SmallBehaviourTest, RotateTurnsAQuarterPerSecondAtNinetyWhateverTheFrameRate) {
  for (float dt : {0.01f, 0.02f, 1.0f / 30}) {
    engine::World w;
    auto* rotate = w.CreateObject("Prop")->AddComponent<Rotate>();
    rotate->rotateSpeed = 90;
    for (int i = 0; i < 20; ++i) w.Tick(dt);  // lets the smoothed frame time settle
    const float before = ZAngle(rotate->transform());
    // The three frame times give 50, 25 and 15 frames, so half a second is covered exactly and the
    // expected turn is 45 degrees.
    const int frames = static_cast<int>(std::lround(0.5f / dt));
    for (int i = 0; i < frames; ++i) w.Tick(dt);
    // The plain difference holds because the angle never wraps: the longest run, 35 frames of 1/30
    // s, turns about 105 degrees, short of 180.
    EXPECT_NEAR(ZAngle(rotate->transform()) - before, 45.0f * frames * dt / 0.5f, 0.5f) << "dt " << dt;
    // The stored vector is the speed per second, not yet scaled by the frame time.
    EXPECT_EQ(rotate->_rotate, Vector3(0, 0, 90));
  }
}

TEST_F(SmallBehaviourTest, RotateSpinsAboutItsOwnAxisNotTheWorlds) {
  engine::GameObject* prop = world_.CreateObject("Prop");
  prop->transform().SetLocalEulerAngles(Vector3(90, 0, 0));  // local z now points down world y
  prop->AddComponent<Rotate>();
  const Vector3 axisBefore = prop->transform().rotation() * Vector3(0, 0, 1);
  for (int i = 0; i < 10; ++i) world_.Tick(0.02f);
  const Vector3 axisAfter = prop->transform().rotation() * Vector3(0, 0, 1);
  // A turn about local z leaves that axis where it is. A turn about world z would swing it, since
  // the two start at right angles.
  EXPECT_NEAR(glm::length(axisAfter - axisBefore), 0.0f, 1e-4f);
}

TEST_F(SmallBehaviourTest, DummyAIMovesOneStepPerFramePerHeldArrowInLocalAxes) {
  struct Case {
    std::vector<Key> held;
    Vector3 move;
  };
  const std::vector<Case> cases = {
      {{Key::Up}, {0, 0, 0.02f}},
      {{Key::Down}, {0, 0, -0.02f}},
      {{Key::Left}, {-0.02f, 0, 0}},
      {{Key::Right}, {0.02f, 0, 0}},
      {{Key::Up, Key::Right}, {0.02f, 0, 0.02f}},
      {{Key::Up, Key::Down}, {0, 0, 0}},
      {{Key::Space}, {0, 0, 0}},
  };
  for (const Case& c : cases) {
    engine::World w;
    // Keys belong to no world, so the new world alone would still see the arrows held by the
    // previous case.
    engine::Input::Reset();
    auto* ai = w.CreateObject("Dummy")->AddComponent<DummyAI>();
    for (Key k : c.held) engine::Input::SetKey(k, true);
    w.Tick(0.5f);  // the step is per frame, so a long frame moves no further
    const Vector3 p = ai->transform().localPosition();
    EXPECT_NEAR(p.x, c.move.x, 1e-6f);
    EXPECT_NEAR(p.y, c.move.y, 1e-6f);
    EXPECT_NEAR(p.z, c.move.z, 1e-6f);
  }
  // Turned a quarter about y, "forward" is world +x.
  engine::World w;
  // Releases Space, which the last case left held.
  engine::Input::Reset();
  auto* ai = w.CreateObject("Dummy")->AddComponent<DummyAI>();
  ai->transform().SetLocalEulerAngles(Vector3(0, 90, 0));
  engine::Input::SetKey(Key::Up, true);
  w.Tick(0.02f);
  w.Tick(0.02f);
  // Two frames of 0.02 each add up to 0.04, now along x.
  EXPECT_NEAR(ai->transform().localPosition().x, 0.04f, 1e-5f);
  EXPECT_NEAR(ai->transform().localPosition().z, 0.0f, 1e-5f);
}

class WebCamTest : public SmallBehaviourTest {
 protected:
  // Adds a new label and preview on each call and points log_ and image_ at them; objects from
  // earlier calls stay in world_. The RawImage goes on before the controller, whose material it is
  // later checked to share.
  WebCamController* Make(std::vector<WebCamDevice> devices) {
    // Captures the list by value, because the source is called after this parameter may be gone.
    WebCamTexture::deviceSource = [devices] { return devices; };
    engine::GameObject* label = world_.CreateObject("Log");
    log_ = label->AddComponent<engine::Text>();
    engine::GameObject* preview = world_.CreateObject("Preview");
    image_ = preview->AddComponent<engine::RawImage>();
    auto* cam = preview->AddComponent<WebCamController>();
    cam->logText = log_;
    world_.Tick(0.02f);
    return cam;
  }
  engine::Text* log_ = nullptr;
  engine::RawImage* image_ = nullptr;
};

TEST_F(WebCamTest, StartUpPicksTheLastFrontCameraOrShowsWhyNot) {
  struct Case {
    std::vector<WebCamDevice> devices;
    std::string log;
    std::string device;  // empty: no texture started
  };
  // A back camera alone leaves the log empty, unlike having no camera at all. With two front
  // cameras the later one wins, front2 over front1.
  const std::vector<Case> cases = {
      {{}, "No camera detected", ""},
      {{{"back", false}}, "", ""},
      {{{"front", true}, {"back", false}}, "Detect front camera", "front"},
      {{{"front1", true}, {"front2", true}}, "Detect front camera", "front2"},
  };
  for (const Case& c : cases) {
    WebCamController* cam = Make(c.devices);
    EXPECT_EQ(log_->text, c.log);
    // Expected in the rows with a playing texture too, so webcamTexture is what tells the outcomes
    // apart.
    EXPECT_FALSE(cam->camAvailable);
    if (c.device.empty()) {
      EXPECT_EQ(cam->webcamTexture, nullptr);
      EXPECT_EQ(cam->material, nullptr);
      continue;
    }
    ASSERT_NE(cam->webcamTexture, nullptr);
    EXPECT_EQ(cam->webcamTexture->deviceName(), c.device);
    EXPECT_TRUE(cam->webcamTexture->isPlaying());
    ASSERT_NE(cam->material, nullptr);
    // Both must hold the same object, not equal copies, so that a change made through the
    // controller reaches the preview.
    EXPECT_EQ(cam->material.get(), image_->material.get());
    EXPECT_EQ(cam->material->GetTexture("_MainTex").get(), cam->webcamTexture.get());
    EXPECT_EQ(cam->material->GetVector("uv_m"), Vector4(0, 0, 1, 1));
  }
}

TEST_F(WebCamTest, ThisBuildHasNoCameraSoThePreviewSaysSo) {
  // With no source set, the device list is empty rather than an error.
  WebCamTexture::deviceSource = nullptr;
  EXPECT_TRUE(WebCamTexture::devices().empty());
  engine::GameObject* preview = world_.CreateObject("Preview");
  auto* cam = preview->AddComponent<WebCamController>();
  cam->logText = preview->AddComponent<engine::Text>();
  world_.Tick(0.02f);
  EXPECT_EQ(cam->logText->text, "No camera detected");
}

TEST_F(WebCamTest, FlipsAlternateTheirPairAndReachTheMaterial) {
  struct Case {
    std::string flips;  // H, V
    Vector4 uv;
  };
  // H switches x and z between (0, 1) and (1, -1), and V does the same with y and w. Two presses
  // cancel out, so HH equals no press and VVV equals V.
  const std::vector<Case> cases = {
      {"", {0, 0, 1, 1}},  {"H", {1, 0, -1, 1}}, {"HH", {0, 0, 1, 1}},
      {"HV", {1, 1, -1, -1}}, {"V", {0, 1, 1, -1}}, {"VVV", {0, 1, 1, -1}},
  };
  for (const Case& c : cases) {
    WebCamController* cam = Make({{"front", true}});
    for (char f : c.flips) f == 'H' ? cam->FlipHorizontal() : cam->FlipVertical();
    EXPECT_EQ(cam->uv_m, c.uv) << c.flips;
    // No tick runs after the presses, so the flip itself has to hand the value to the material.
    EXPECT_EQ(cam->material->GetVector("uv_m"), c.uv) << c.flips;
  }
}

TEST_F(WebCamTest, FlipsBeforeASuccessfulStartUpDoNothing) {
  // With no camera there is no material, so the flips must cope with a null one and leave uv_m as
  // it was.
  WebCamController* cam = Make({});
  cam->FlipHorizontal();
  cam->FlipVertical();
  EXPECT_EQ(cam->uv_m, Vector4(0, 0, 1, 1));
}

TEST_F(SmallBehaviourTest, SystemInfoShowsGraphicsInterfaceDashOperatingSystem) {
  engine::GameObject* label = world_.CreateObject("Info");
  auto* text = label->AddComponent<engine::Text>();
  label->AddComponent<ShowSystemInfo>();
  world_.Tick(0.02f);
  utsname u{};
  ASSERT_EQ(uname(&u), 0);
  // rfind with start 0 can match only at the beginning, so this tests a prefix such as "Null-Linux
  // ".
  EXPECT_EQ(text->text.rfind("Null-" + std::string(u.sysname) + " ", 0), 0u) << text->text;  // headless
  EXPECT_NE(text->text.find(u.release), std::string::npos) << text->text;
}

TEST_F(SmallBehaviourTest, ProfileManagerIsFoundAndFoundAgainWhenItsObjectGoes) {
  // The cached pointer is static and could still hold a manager from elsewhere.
  ProfileManager::_Instance = nullptr;
  EXPECT_EQ(ProfileManager::Instance(), nullptr);
  engine::GameObject* first = world_.CreateObject("Profiles");
  auto* a = first->AddComponent<ProfileManager>();
  EXPECT_EQ(ProfileManager::Instance(), a);
  engine::Destroy(first);
  // Gives the destruction a tick to take effect before the replacement is made; the lookup must
  // then drop the old pointer.
  world_.Tick(0.02f);
  auto* b = world_.CreateObject("Profiles2")->AddComponent<ProfileManager>();
  EXPECT_EQ(ProfileManager::Instance(), b);
}

}  // namespace
