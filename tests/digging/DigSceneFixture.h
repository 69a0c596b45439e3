#pragma once
// A world of its own per test, with a throw-away data directory and
// preference store, for the digging scene components. No graphics context
// is current: these runs are headless.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <memory>
#include <string>

#include "digging/DestructibleTrunk.h"
#include "digging/DestructibleTrunkFaceRenderer.h"
#include "engine/Input.h"
#include "engine/Log.h"
#include "engine/Paths.h"
#include "engine/Prefs.h"
#include "engine/World.h"
#include "engine/render/GraphicsContext.h"
#include "engine/render/SceneCamera.h"

namespace dig_test {

namespace fs = std::filesystem;

class DigSceneTest : public ::testing::Test {
 protected:
  static constexpr int kSandboxScene = 2;
  static constexpr float kFrame = 1.0f / 32.0f;

  void SetUp() override {
    std::string pattern = (fs::temp_directory_path() / "crowdig-dig-XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    dir_ = pattern;
    engine::Paths::SetDataDir(dir_.string());
    ASSERT_TRUE(engine::Prefs::Open((dir_ / "prefs.sqlite3").string()));
    engine::Log::SetQuiet(true);
    engine::Log::ClearCaptured();
    engine::Input::Reset();
    engine::GraphicsContext::ReleaseCurrent();
    world_ = std::make_unique<engine::World>(CROWDIG_ASSET_DIR);
  }
  void TearDown() override {
    world_.reset();
    engine::Input::Reset();
    engine::Prefs::Close();
    engine::Paths::SetDataDir("");
    fs::remove_all(dir_);
  }

  void OpenSandbox() {
    world_->LoadSceneList();
    world_->LoadSceneNow(kSandboxScene);
  }
  void Frame() {
    world_->Tick(kFrame);
    engine::Input::BeginFrame();
  }

  // A trunk built in code at `position`; the face renderer comes first
  // because the trunk asks it for the mask while it wakes.
  DestructibleTrunk& AddTrunk(const std::string& name, engine::Vector3 position, float blockSize, int resX,
                              int resY) {
    engine::GameObject* go = world_->CreateObject(name);
    go->transform().SetPosition(position);
    go->AddComponent<DestructibleTrunkFaceRenderer>();
    auto trunk = std::make_unique<DestructibleTrunk>();
    trunk->blockSize = blockSize;
    trunk->resolutionX = resX;
    trunk->resolutionY = resY;
    return static_cast<DestructibleTrunk&>(*go->AddComponentOwned(std::move(trunk)));
  }

  DestructibleTrunk& SandboxTrunk(const std::string& name) const {
    engine::GameObject* go = world_->FindByPath("Trunks/" + name);
    if (!go || !go->GetComponent<DestructibleTrunk>()) throw std::runtime_error("sandbox has no trunk " + name);
    return *go->GetComponent<DestructibleTrunk>();
  }

  // The screen pixel over a world point, through the sandbox camera.
  engine::Vector2 ScreenOf(engine::Vector3 world) const {
    const engine::Vector2 screen = engine::Input::screenSize();
    const engine::Camera cam = engine::SceneCamera::main()->ToCamera(
        engine::Vector2Int(static_cast<int>(screen.x), static_cast<int>(screen.y)));
    const engine::Vector3 p = cam.WorldToScreenPoint(world);
    return engine::Vector2(p.x, p.y);
  }

  bool LogHas(const std::string& part) const {
    for (const auto& e : engine::Log::Captured())
      if (e.text.find(part) != std::string::npos) return true;
    return false;
  }

  fs::path dir_;
  std::unique_ptr<engine::World> world_;
};

}  // namespace dig_test
