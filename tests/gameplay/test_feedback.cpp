// What the player sees and feels on the shipped game scene, stepped frame by
// frame: the cues of a run (counted, not drawn), the run's progress bar, the
// first-start steering hint, and the shop's colours on the leader and crowd.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "app/Runner.h"
#include "app/ScriptedRun.h"
#include "engine/Haptics.h"
#include "engine/Paths.h"
#include "engine/Prefs.h"
#include "engine/World.h"
#include "engine/render/CharacterModel.h"
#include "engine/render/ParticleEmitter.h"
#include "framework/DataManager.h"
#include "framework/GameManager.h"
#include "framework/PlayerGameProfile.h"
#include "engine/render/SceneCamera.h"
#include "gameplay/CollectibleObject.h"
#include "gameplay/FollowerControl.h"
#include "gameplay/GameFeedback.h"
#include "gameplay/LevelProgressBar.h"
#include "gameplay/MathPortal.h"
#include "gameplay/PlayerControl.h"
#include "gameplay/SteerHint.h"
#include "presentation/EOLConfettiGroup.h"

namespace {

using Cue = GameFeedback::Cue;

class Feel : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = std::filesystem::temp_directory_path() /
           ("crowdig_feel_" + std::to_string(::getpid()) + "_" +
            ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::remove_all(dir_);
    engine::Paths::SetDataDir(dir_.string());
    ASSERT_TRUE(engine::Prefs::Open(engine::Paths::Join(engine::Paths::DataDir(), "prefs.sqlite3")));
    engine::Haptics::SetDevice({});
    engine::Haptics::ResetCounts();
  }
  void TearDown() override {
    run_.reset();
    engine::Haptics::SetDevice({});
    engine::Prefs::Close();
    engine::Paths::SetDataDir("");
    std::filesystem::remove_all(dir_);
  }
  // A new start of the game: only the stored profile and preferences carry over.
  void Start(bool bot, const engine::Json& timeline = {{"events", engine::Json::array()}}) {
    app::RunOptions o;
    o.seconds = 60;
    o.bot = bot;
    run_.reset();
    run_ = std::make_unique<app::ScriptedRun>(o, app::InputTimeline::FromJson(timeline, "feel.json"));
  }
  // Steps until `done` or `seconds` of ticked time have passed; false on time out.
  bool StepUntil(const std::function<bool()>& done, double seconds) {
    const double end = run_->world().unscaledTime() + seconds;
    while (run_->world().unscaledTime() < end) {
      run_->Step();
      if (done()) return true;
    }
    return false;
  }
  static std::string State() { return app::GameStateName(); }
  template <typename T>
  static T* Find() {
    return engine::FindObjectOfType<T>();
  }

  std::filesystem::path dir_;
  std::unique_ptr<app::ScriptedRun> run_;
};

// Every coin taken and gate passed fires its cue once; crossing the finish
// fires the finish cue and plays the confetti group; the win buzzes.
TEST_F(Feel, ARunFiresOneCuePerCoinAndGateAndTheFinishPlaysConfetti) {
  int buzzes = 0;
  engine::Haptics::SetDevice([&buzzes](int) { return ++buzzes > 0; });
  Start(true);
  ASSERT_TRUE(StepUntil([] { return State() == "InGame"; }, 5));
  LevelProgressBar* bar = Find<LevelProgressBar>();
  ASSERT_NE(bar, nullptr);
  float lastFraction = 0.0f;
  bool barWentBack = false;
  ASSERT_TRUE(StepUntil(
      [&] {
        barWentBack |= bar->Fraction() + 1e-5f < lastFraction;
        lastFraction = bar->Fraction();
        return State() == "EOL";
      },
      60));
  EXPECT_TRUE(bar->HasFinish());
  EXPECT_FALSE(barWentBack) << "the bar follows the run forward";
  EXPECT_GT(lastFraction, 0.97f) << "the bar is full on the finish line";

  const EOLConfettiGroup* group = Find<EOLConfettiGroup>();
  ASSERT_NE(group, nullptr) << "the leader looks the confetti group up by type";
  const auto emitters = group->gameObject().GetComponentsInChildren<engine::ParticleEmitter>();
  ASSERT_FALSE(emitters.empty());
  for (const engine::ParticleEmitter* fx : emitters) EXPECT_TRUE(fx->IsPlaying());

  ASSERT_TRUE(StepUntil([] { return State() == "NotInGame"; }, 30));
  const GameFeedback* feedback = Find<GameFeedback>();
  ASSERT_NE(feedback, nullptr);
  int coins = 0, gates = 0;
  for (const CollectibleObject* c : run_->world().FindObjectsOfType<CollectibleObject>()) coins += c->collected();
  for (const MathPortal* g : run_->world().FindObjectsOfType<MathPortal>()) gates += g->passed;
  ASSERT_GT(coins, 0);
  ASSERT_GT(gates, 0);
  EXPECT_EQ(feedback->Fired(Cue::Coin), coins);
  EXPECT_EQ(feedback->Fired(Cue::Gate), gates);
  EXPECT_EQ(feedback->Fired(Cue::Finish), 1);
  EXPECT_EQ(feedback->Fired(Cue::Win), 1);
  EXPECT_EQ(feedback->Fired(Cue::Fail), 0);
  // With a device and no stored choice, gates and the win buzz.
  EXPECT_EQ(buzzes, gates + 1);
}

// Without a device nothing buzzes and the switch reads off; a stored "off"
// silences a device too.
TEST_F(Feel, VibrationIsOffWithoutADeviceAndFollowsTheStoredSwitch) {
  struct Case {
    const char* what;
    bool device;
    int stored;  // -1: no choice stored
    bool buzzes;
  };
  for (const Case& c : {Case{"no device", false, -1, false}, Case{"a device, no choice", true, -1, true},
                        Case{"a device, switched off", true, 0, false}, Case{"no device, switched on", false, 1, false}}) {
    SCOPED_TRACE(c.what);
    int buzzes = 0;
    engine::Haptics::SetDevice(c.device ? engine::Haptics::Device([&buzzes](int) { return ++buzzes > 0; })
                                        : engine::Haptics::Device());
    if (c.stored >= 0) engine::Prefs::SetInt("_gameKey_haptics", c.stored);
    else engine::Prefs::DeleteKey("_gameKey_haptics");
    Start(false);
    ASSERT_TRUE(StepUntil([] { return Find<GameFeedback>() != nullptr; }, 3));
    run_->Step();
    EXPECT_EQ(engine::Haptics::Enabled(), c.buzzes || (c.stored == 1));
    GameFeedback::Fire(Cue::Gate, engine::Vector3(0));
    EXPECT_EQ(buzzes, c.buzzes ? 1 : 0);
  }
}

// First start: the hand shows in play until the first drag, and never again
// once the player has steered.
TEST_F(Feel, TheSteerHintShowsOnFirstStartUntilTheFirstDrag) {
  const engine::Json timeline = engine::Json::parse(R"({"events": [
      {"t": 1.5, "tap": "Canvas/MainView/PlayButton"},
      {"t": 3.0, "touch": {"finger": 0, "phase": "Began", "x": 270, "y": 300}},
      {"t": 3.1, "touch": {"finger": 0, "phase": "Moved", "x": 360, "y": 300}},
      {"t": 3.3, "touch": {"finger": 0, "phase": "Ended", "x": 360, "y": 300}}]})");
  Start(false, timeline);
  ASSERT_TRUE(StepUntil([] { return State() == "InGame"; }, 3));
  SteerHint* hint = Find<SteerHint>();
  ASSERT_NE(hint, nullptr);
  ASSERT_TRUE(StepUntil([&] { return hint->showing(); }, 0.5)) << "shown on the first start";
  const float restX = hint->hand->offsetMin.x;
  ASSERT_TRUE(StepUntil([&] { return hint->hand->offsetMin.x != restX; }, 0.5)) << "the hand moves";
  EXPECT_TRUE(StepUntil([&] { return run_->world().unscaledTime() > 2.9; }, 2));
  EXPECT_TRUE(hint->showing()) << "no drag yet";
  ASSERT_TRUE(StepUntil([&] { return !hint->showing(); }, 0.5)) << "gone after the first drag";
  EXPECT_TRUE(hint->learned());
  EXPECT_EQ(engine::Prefs::GetInt(SteerHint::kLearnedKey), 1);

  Start(false, {{"events", {{{"t", 1.5}, {"tap", "Canvas/MainView/PlayButton"}}}}});
  ASSERT_TRUE(StepUntil([] { return State() == "InGame"; }, 3));
  EXPECT_FALSE(StepUntil([] { return Find<SteerHint>()->showing(); }, 1.0)) << "a later start has learned it";
}

// The shop's selections: the leader in the first tab's colour, every follower
// in the second's, from the first frame of play on.
TEST_F(Feel, TheSelectedShopItemsColourTheLeaderAndTheCrowd) {
  Framework::PlayerGameProfile p;
  p.unlockedShopItemsType_1 = {0, 3};
  p.activeShopItemType_1_Index = 3;
  p.unlockedShopItemsType_2 = {0, 1};
  p.activeShopItemType_2_Index = 1;
  p.currentLevelsCycleData = {"Cycle A", 0, {1, 2, 3}};
  Framework::DataManager::SetPlayerGameProfileData(p);
  Start(true);
  ASSERT_TRUE(StepUntil([] { return State() == "InGame"; }, 5));
  PlayerControl* leader = Find<PlayerControl>();
  Framework::ShopManager* shop = Framework::GameManager::Instance()->ShopManager();
  ASSERT_NE(shop, nullptr);
  const engine::Color leaderSkin = shop->ItemsOf(Framework::ShopItemType::ShopItemType1).at(3).itemPicColor;
  const engine::Color crowdSkin = shop->ItemsOf(Framework::ShopItemType::ShopItemType2).at(1).itemPicColor;
  EXPECT_EQ(leader->LeaderColor(), leaderSkin);
  ASSERT_TRUE(StepUntil([&] { return leader->followerCount() >= 3; }, 30));
  for (const auto& f : leader->ActiveFollowers())
    EXPECT_EQ(f->GetComponentInChildren<engine::CharacterModel>()->color, crowdSkin);

  // A new pick reaches the crowd already running.
  Framework::GameManager::Instance()->profile().SelectItem(Framework::ShopItemType::ShopItemType2, 0);
  run_->Step();
  const engine::Color authored = leader->CrowdColor();
  EXPECT_NE(authored, crowdSkin);
  for (const auto& f : leader->ActiveFollowers())
    EXPECT_EQ(f->GetComponentInChildren<engine::CharacterModel>()->color, authored);
}

// A hazard hit: the fail is booked at once, the camera shakes and the leader
// tips forward while the fail view fades in; then everything is back at rest
// and the view's buttons are there.
TEST_F(Feel, AHazardHitShakesAndStumblesBeforeTheFailPanelShowsItsButtons) {
  Start(false, {{"events", {{{"t", 1.5}, {"tap", "Canvas/MainView/PlayButton"}}}}});
  ASSERT_TRUE(StepUntil([] { return State() == "InGame"; }, 3));
  run_->Step();
  PlayerControl* leader = Find<PlayerControl>();
  engine::Collider* hazard = nullptr;
  for (engine::Collider* c : run_->world().FindObjectsOfType<engine::Collider>())
    if (c->gameObject().tag() == "Kill") hazard = c;
  ASSERT_NE(hazard, nullptr) << "the shipped levels have hazards";
  engine::Transform& camera = leader->GetComponentInChildren<engine::SceneCamera>()->transform();
  engine::Transform& model = leader->animationPlayer->transform();
  const engine::Vector3 cameraRest = camera.localPosition();
  engine::GameObject* retry = run_->world().FindByPath("Canvas/FailView/RetryButton");
  ASSERT_NE(retry, nullptr);

  leader->OnTriggerEnter(*hazard);
  EXPECT_EQ(State(), "NotInGame");
  EXPECT_EQ(Find<GameFeedback>()->Fired(Cue::Fail), 1);
  EXPECT_TRUE(run_->world().FindByPath("Canvas/FailView")->activeSelf()) << "the fail view is shown at once";
  bool shook = false, tipped = false;
  const double hitAt = run_->world().unscaledTime();
  StepUntil(
      [&] {
        shook |= glm::distance(camera.localPosition(), cameraRest) > 0.01f;
        tipped |= std::abs(model.localRotation().w) < 0.99f;
        EXPECT_FALSE(retry->activeSelf() && run_->world().unscaledTime() - hitAt < 0.4) << "buttons wait for the hit";
        return false;
      },
      PlayerControl::kHitSeconds + 0.2);
  EXPECT_TRUE(shook);
  EXPECT_TRUE(tipped);
  EXPECT_EQ(camera.localPosition(), cameraRest);
  EXPECT_FLOAT_EQ(std::abs(model.localRotation().w), 1.0f);
  EXPECT_TRUE(retry->activeInHierarchy());
}

// A follower joining the crowd grows from nothing to its own size.
TEST_F(Feel, ANewFollowerPopsIn) {
  Start(true);
  ASSERT_TRUE(StepUntil([] { return State() == "InGame"; }, 5));
  PlayerControl* leader = Find<PlayerControl>();
  ASSERT_TRUE(StepUntil([&] { return leader->followerCount() > 0; }, 30));
  const auto& f = leader->ActiveFollowers().back();
  const engine::CharacterModel* model = f->GetComponentInChildren<engine::CharacterModel>();
  ASSERT_TRUE(f->GetComponent<FollowerControl>()->poppingIn());
  EXPECT_LT(model->scale, 0.5f);
  ASSERT_TRUE(StepUntil([&] { return !f->GetComponent<FollowerControl>()->poppingIn(); }, 1));
  EXPECT_FLOAT_EQ(model->scale, 0.8f) << "the template's size";
}

}  // namespace
