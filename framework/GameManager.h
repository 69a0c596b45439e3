#pragma once
// The game scene's single manager: game state, level and run scores, coins,
// the profile in memory, and the start / end-of-level / win / fail
// transitions with the view each one shows. One attempt at a level is one
// instance of the game scene; ReloadScene starts the next.
#include <string>
#include <vector>

#include "engine/Component.h"
#include "engine/Coroutine.h"
#include "engine/Joystick.h"
#include "engine/Object.h"
#include "engine/Reflect.h"
#include "framework/GameState.h"
#include "framework/LevelManager.h"
#include "framework/MenuManager.h"
#include "framework/PlayerGameProfile.h"
#include "framework/ProfileStore.h"
#include "framework/ShopManager.h"

namespace Framework {

// The coin bonus of a won level as the win screen shows it: the coins
// collected in the level and the multiplier from the end run.
struct LevelReward {
  int collected = 0;
  float multiplier = 0;
};

class GameManager : public engine::Component {
  // Declared first: activeProfile below refers into it.
  ProfileStore profile_;

 public:
  // After the level manager (its level list feeds a new profile's cycle 0),
  // before ordinary components, which may read the profile when created.
  static constexpr int kExecutionOrder = -50;

  engine::Ref<engine::Joystick> joystick;
  int EOLCoinsCollected = 0;  // every amount passed to OnAddCoins by this instance
  GameState activeState = GameState::NotInGame;
  std::string saveKey = "_gameKey_";  // prefix of the sound preference key
  float general_ShowNewAdCooldown = 0;
  float firstSession_ShowNewAdCooldown = 0;
  bool isFirstSession = true;
  // The profile in memory, read-only: it changes through profile()'s
  // transitions, each of which saves it once.
  const PlayerGameProfile& activeProfile = profile_.Get();
  int levelScore = 0;
  int levelBonusScore = 0;
  int bestScore = 0;  // working copy of the profile's best score
  std::vector<int> previousLevelScores;  // final scores of the levels won since creation or the last fail

  static void Reflect(engine::Fields<GameManager>& f);

  // The remembered manager, found again in the loaded scenes once the one it
  // remembers is gone. Null outside the game scene.
  static GameManager* Instance() {
    // Inline: every follower asks once a step.
    if (GameManager* gm = instance_.get()) return gm;
    return FindInstance();
  }

  Framework::LevelManager* LevelManager() const { return lm.get(); }
  Framework::MenuManager* MenuManager() const { return mm.get(); }
  Framework::ShopManager* ShopManager() const { return sm.get(); }
  ProfileStore& profile() { return profile_; }
  float adCooldown() const { return adCooldown_; }
  // The bonus of the last level won through WinWithCoinBonus.
  const LevelReward& levelReward() const { return levelReward_; }
  // The run score: earlier wins of this instance plus this level's scores.
  int LevelScore() const;

  void Awake() override;
  void Start() override;

  void StartGameAtCurrentLevel();
  void StartEOL();
  void FailGameAtCurrentLevel();
  void WinGameAtCurrentLevel();
  // The leader's win: the end-of-level bonus (the coins collected in the
  // level times `multiplier`, rounded up) is added, shown, and saved with
  // the advanced level in one save.
  void WinWithCoinBonus(float multiplier);
  engine::Routine DelayedWinPopup();
  void ReloadScene();
  void PrepGameAtCurrentLevel();
  void OnAddScore(int modifier, bool addBonus, bool combineBoth);
  void OnAddCoins(int amount);
  bool CanBuy(int amount) const;
  void ShowInterstitialAtWinOrFail();
  void ShowRewardedToSkipLevel();
  void AddDummyScore();
  void AddDummyBonus();
  void AddDummyCoins();

  // Freezes game time (movement, contacts, timers, the win delay) and lets
  // go of the joystick, so nothing moves or fails behind a menu. ResumeGame
  // picks up exactly where it stopped.
  void PauseGame();
  void ResumeGame();
  bool IsPaused() const { return paused_; }
  // The world outlives the scene: a reload while paused must not start the
  // next attempt frozen.
  void OnDestroy() override;

 private:
  void CheckFirstSession();
  void InitGameData();
  // A loaded profile that does not fit the level data is repaired, its
  // original kept under a backup key, and saved.
  void RepairLoadedProfile();
  void HandleBestScore();
  // Hands the managers this manager where their scene left it unset.
  void IntroduceManagers();
  void BookWin(int bonusCoins);

  static GameManager* FindInstance();
  static inline engine::Ref<GameManager> instance_;
  engine::Ref<Framework::LevelManager> lm;
  engine::Ref<Framework::MenuManager> mm;
  engine::Ref<Framework::ShopManager> sm;
  float adCooldown_ = 0;
  bool paused_ = false;
  LevelReward levelReward_;
};

}  // namespace Framework
