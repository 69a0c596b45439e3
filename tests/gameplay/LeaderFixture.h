#pragma once
// The real game scene in a world of its own, with a fresh data directory per
// test, stepped one physics step per frame. Tests drive the leader's
// operations directly and feed it contacts with small volumes made here.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "engine/Log.h"
#include "engine/Paths.h"
#include "engine/Physics.h"
#include "engine/Prefs.h"
#include "engine/Random.h"
#include "engine/World.h"
#include "framework/GameManager.h"
#include "gameplay/FollowerControl.h"
#include "gameplay/MathPortal.h"
#include "gameplay/PlayerControl.h"

namespace crowdig_test {

class LeaderTest : public ::testing::Test {
 protected:
  static constexpr float kStep = engine::World::kFixedDeltaTime;

  void SetUp() override {
    dir_ = std::filesystem::temp_directory_path() /
           ("crowdig_gameplay_" + std::to_string(::getpid()) + "_" +
            ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::remove_all(dir_);
    std::filesystem::create_directories(dir_);
    engine::Paths::SetDataDir(dir_.string());
    ASSERT_TRUE(engine::Prefs::Open((dir_ / "prefs.sqlite3").string()));
    engine::Log::SetQuiet(true);
    engine::Log::ClearCaptured();
    engine::Random::InitState(7);
    world_ = std::make_unique<engine::World>();
    world_->LoadSceneList();
    world_->LoadSceneNow(1);
    Step();  // first frame: the leader pools its followers
  }
  void TearDown() override {
    world_.reset();
    engine::Prefs::Close();
    engine::Paths::SetDataDir("");
    std::filesystem::remove_all(dir_);
  }

  void Step(int n = 1) {
    for (int i = 0; i < n; ++i) world_->Tick(kStep);
  }
  void RunFor(float seconds) { Step(static_cast<int>(seconds / kStep + 0.5f)); }

  Framework::GameManager& gm() { return *Framework::GameManager::Instance(); }
  PlayerControl& leader() { return *world_->FindObjectOfType<PlayerControl>(); }
  void Play() { gm().StartGameAtCurrentLevel(); }
  // Far to the side of every level object, so only the volumes a test
  // hands the leader touch it.
  void MoveOffTrack() {
    leader().transform().SetPosition(engine::Vector3(200, 0, 0));
    Step();
  }

  // A volume tagged `tag` far from the track, with the given component.
  engine::GameObject& Volume(const std::string& tag, engine::Vector3 at = engine::Vector3(-500, 0, 0)) {
    engine::GameObject* go = world_->CreateObject(tag + "Volume");
    go->SetTag(tag);
    go->transform().SetPosition(at);
    auto* box = go->AddComponent<engine::BoxCollider>();
    box->isTrigger = true;
    return *go;
  }
  engine::Collider& ColliderOf(engine::GameObject& go) { return *go.GetComponent<engine::Collider>(); }
  MathPortal& Gate(MathPortal::Operand op, int value) {
    engine::GameObject& go = Volume("Portal");
    auto* gate = go.AddComponent<MathPortal>();
    gate->type = op;
    gate->value = value;
    return *gate;
  }
  void Touch(engine::GameObject& go) { leader().OnTriggerEnter(ColliderOf(go)); }
  void Leave(engine::GameObject& go) { leader().OnTriggerExit(ColliderOf(go)); }
  void Spawn(int n) {
    for (int i = 0; i < n; ++i) leader().SpawnFollower();
  }
  bool NegativeShown() { return leader().CountBG_bad->activeSelf() && !leader().CountBG_good->activeSelf(); }
  std::string Counter() { return leader().followerCountText->text; }
  // The particle effects on objects named `name`.
  std::vector<engine::ParticleEmitter*> Effects(const std::string& name) {
    std::vector<engine::ParticleEmitter*> out;
    for (engine::ParticleEmitter* e : world_->FindObjectsOfType<engine::ParticleEmitter>())
      if (e->gameObject().name() == name) out.push_back(e);
    return out;
  }

  std::filesystem::path dir_;
  std::unique_ptr<engine::World> world_;
};

}  // namespace crowdig_test
