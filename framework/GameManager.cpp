/*
 * Drives one attempt at a level from scene creation to win or fail, keeping the scores and coins
 * and writing results into the profile. Awake links the managers and loads, repairs or creates the
 * profile; Start then reads it and shows the level. Both kinds of win end in BookWin, while a fail
 * compares the whole run with the best score and clears the run. Start needs LevelManager::Start
 * to have run first, because it asks for the current level.
 */
#include "framework/GameManager.h"

#include <algorithm>
#include <climits>
#include <cmath>

#include "engine/FieldCodecs.h"
#include "engine/Log.h"
#include "engine/Prefs.h"
#include "engine/World.h"
#include "framework/DataManager.h"
#include "framework/Saturating.h"

namespace Framework {

void GameManager::Reflect(engine::Fields<GameManager>& f) {
  using G = GameManager;
  f.Field("joystick", &G::joystick)
      .Field("activeState", &G::activeState)
      .Field("saveKey", &G::saveKey)
      .Field("general_ShowNewAdCooldown", &G::general_ShowNewAdCooldown)
      .Field("firstSession_ShowNewAdCooldown", &G::firstSession_ShowNewAdCooldown)
      .Method("StartGameAtCurrentLevel", &G::StartGameAtCurrentLevel)
      .Method("ReloadScene", &G::ReloadScene)
      .Method("ShowInterstitialAtWinOrFail", &G::ShowInterstitialAtWinOrFail)
      .Method("ShowRewardedToSkipLevel", &G::ShowRewardedToSkipLevel)
      .Method("AddDummyScore", &G::AddDummyScore)
      .Method("AddDummyBonus", &G::AddDummyBonus)
      .Method("AddDummyCoins", &G::AddDummyCoins);
}

namespace {
constexpr const char* kNotFirstSessionKey = "NotFirstSession";
constexpr const char* kLastRandomLevelIndexKey = "lastRandomLevelIndex";
constexpr float kWinPopupDelay = 3.0f;
constexpr int kFirstLevelWithAds = 5;
}  // namespace

// Reached when the remembered reference gives null. The result is stored, so the scene search is
// not repeated while that manager lives; if nothing is found, the next call searches again.
GameManager* GameManager::FindInstance() {
  instance_ = engine::FindObjectOfType<GameManager>();
  return instance_.get();
}

// With earlier wins of 10 and 7 and a level score of 4 without bonus, the run score is 21.
int GameManager::LevelScore() const {
  int sum = SaturatingAdd(levelScore, levelBonusScore);
  for (int s : previousLevelScores) sum = SaturatingAdd(sum, s);
  return sum;
}

void GameManager::Awake() {
  engine::World& w = engine::World::Current();
  lm = w.FindObjectOfType<Framework::LevelManager>();
  mm = w.FindObjectOfType<Framework::MenuManager>();
  sm = w.FindObjectOfType<Framework::ShopManager>();
  IntroduceManagers();
  InitGameData();
}

// Must happen before LevelManager::Start, which logs an error and stops when its gameManager is
// unset. A reference already set is left alone.
void GameManager::IntroduceManagers() {
  const engine::Ref<GameManager> self(this);
  if (lm && !lm->gameManager) lm->gameManager = self;
  if (mm && !mm->gameManager) mm->gameManager = self;
  if (sm && !sm->gameManager) sm->gameManager = self;
}

void GameManager::InitGameData() {
  if (std::optional<PlayerGameProfile> stored = DataManager::PlayerGameProfileData()) {
    engine::Log::Info("PlayerGameProfile found, loading values...");
    // The repair below reads activeProfile, so the loaded profile has to be adopted first.
    profile_.Adopt(std::move(*stored));
    RepairLoadedProfile();
    return;
  }
  engine::Log::Info("PlayerGameProfile not found, creating one...");
  // Without a level manager the new profile is created from this default cycle.
  LevelsCycle firstCycle;
  if (lm) {
    firstCycle = lm->GetCycleByCycleIndex(0);
  } else {
    engine::Log::Error("GameManager on " + gameObject().Path() +
                       ": no active LevelManager in the scene; add one so a new profile gets its first level cycle");
  }
  profile_.CreateNew(std::move(firstCycle));
}

void GameManager::RepairLoadedProfile() {
  if (!lm) return;
  // The repair edits its argument in place and activeProfile is read-only, so it works on a copy
  // that replaces the profile only at the end.
  PlayerGameProfile repaired = activeProfile;
  const std::vector<std::string> changes = lm->RepairStoredPosition(repaired);
  if (changes.empty()) return;
  // Still the text as loaded: nothing has been saved since.
  const std::string original = DataManager::StoredProfileText();
  std::string what;
  for (const std::string& c : changes) what += (what.empty() ? "" : ", ") + c;
  // The copy is taken before ReplaceRepaired saves over the stored text. An empty key means the
  // copy failed; that changes only the log message, and the repair still goes ahead.
  const std::string backupKey = DataManager::KeepProfileCopy(original);
  engine::Log::Warning("GameData: repaired the stored profile, which does not fit the level data (" + what + "); " +
                       (backupKey.empty() ? std::string("the original could not be backed up")
                                          : "the original is kept under " + backupKey) +
                       ". Playing on from the repaired position");
  profile_.ReplaceRepaired(std::move(repaired));
}

void GameManager::Start() {
  // Has to come before the cooldown is chosen at the end of Start, which depends on
  // isFirstSession.
  CheckFirstSession();
  levelScore = 0;
  bestScore = activeProfile.bestScore;
  if (mm) {
    mm->UpdateMainMenuLabels();
    mm->UpdateInGameCurrencyLabel();
  }
  PrepGameAtCurrentLevel();
  adCooldown_ = isFirstSession ? firstSession_ShowNewAdCooldown : general_ShowNewAdCooldown;
}

void GameManager::CheckFirstSession() {
  if (engine::Prefs::HasKey(kNotFirstSessionKey)) {
    isFirstSession = false;
    return;
  }
  // The key is written as soon as it is found missing, so the flag is true just for the manager
  // that finds it so.
  isFirstSession = true;
  engine::Prefs::SetInt(kNotFirstSessionKey, 1);
}

void GameManager::PrepGameAtCurrentLevel() {
  levelScore = 0;
  levelBonusScore = 0;
  // Every step from here on needs a level; the scene must provide one.
  if (!lm) return;
  // Current throws when there is no usable level and does not return null, so the result needs no
  // check.
  LevelConfig* level = lm->Current();
  level->gameObject().SetActive(true);
}

void GameManager::StartGameAtCurrentLevel() {
  levelScore = 0;
  levelBonusScore = 0;
  // The returned level is not used, but the call refreshes lm->current and throws on a bad
  // position before the state becomes InGame.
  if (lm) lm->Current();
  if (mm) {
    mm->UpdateLevelStartLabels();
    mm->UpdateInGameCurrencyLabel();
    mm->EnableView(mm->gameView);
  }
  activeState = GameState::InGame;
}

void GameManager::StartEOL() { activeState = GameState::EOL; }

void GameManager::FailGameAtCurrentLevel() {
  activeState = GameState::NotInGame;
  // Before HandleBestScore: the label compares with the best as it stood.
  if (mm) mm->UpdateLevelFailLabels();
  // Must run before the clear below, since LevelScore adds up previousLevelScores. Cleared first,
  // a run of 10, 7 and 4 would be judged as 4.
  HandleBestScore();
  previousLevelScores.clear();
  if (mm) mm->EnableView(mm->failView);
}

void GameManager::HandleBestScore() {
  const int runScore = LevelScore();
  // A run that only equals the best changes nothing and saves nothing.
  if (runScore > bestScore) {
    bestScore = runScore;
    profile_.RaiseBestScore(runScore);
  }
  if (mm) mm->UpdateMainMenuLabels();
}

void GameManager::WinGameAtCurrentLevel() { BookWin(0); }

void GameManager::WinWithCoinBonus(float multiplier) {
  // Taken before the bonus is added, because the reward shows the coins without it. With 7 coins
  // and a multiplier of 1.5 the bonus is 10.5 rounded up to 11, and EOLCoinsCollected ends at 18.
  const int collected = EOLCoinsCollected;
  const int bonus = static_cast<int>(std::ceil(static_cast<double>(multiplier) * collected));
  levelReward_ = LevelReward{collected, multiplier};
  EOLCoinsCollected = SaturatingAdd(EOLCoinsCollected, bonus);
  if (mm) mm->UpdateLevelRewardLabels();
  // Just the bonus is passed on; OnAddCoins has already put the collected coins in the profile.
  BookWin(bonus);
}

// Both win paths meet here. IncreaseCurrentLevel advances the level manager and hands back a cycle
// only when this win ends the one in progress, so WinLevel receives the coins and any new cycle
// together.
void GameManager::BookWin(int bonusCoins) {
  activeState = GameState::NotInGame;
  if (engine::Prefs::HasKey(kLastRandomLevelIndexKey)) engine::Prefs::DeleteKey(kLastRandomLevelIndexKey);
  previousLevelScores.push_back(SaturatingAdd(levelScore, levelBonusScore));
  // The bonus and the level step are one moment of the game, so one save.
  if (lm) profile_.WinLevel(bonusCoins, lm->IncreaseCurrentLevel());
  else if (bonusCoins != 0) profile_.AddCoins(bonusCoins);
  // The labels follow the profile change, so they can read the new coin total.
  if (mm) {
    mm->UpdateLevelWinLabels();
    mm->UpdateInGameCurrencyLabel();
  }
  // The win view comes up three seconds later, though activeState is NotInGame from the start of
  // this method.
  StartCoroutine(DelayedWinPopup());
}

engine::Routine GameManager::DelayedWinPopup() {
  co_await engine::WaitForSeconds(kWinPopupDelay);
  // The menu may have gone with a partly torn-down scene.
  if (!mm) co_return;
  mm->EnableView(mm->winView);
}

void GameManager::ReloadScene() {
  engine::World& w = engine::World::Current();
  w.LoadScene(w.activeSceneIndex());
}

// Only levelScore counts towards the target. A modifier of 5 with addBonus gives 5 bonus and 1
// score, or just the 5 bonus with combineBoth.
void GameManager::OnAddScore(int modifier, bool addBonus, bool combineBoth) {
  if (addBonus) {
    levelBonusScore = SaturatingAdd(levelBonusScore, modifier);
    if (!combineBoth) levelScore = SaturatingAdd(levelScore, 1);
  } else {
    levelScore = SaturatingAdd(levelScore, 1);  // a plain score step counts one whatever the modifier
  }
  // The state is not consulted: reaching the target always books the win.
  if (lm && levelScore >= lm->Current()->targetScore) WinGameAtCurrentLevel();
  if (mm) mm->UpdateInGameLabels();
}

void GameManager::OnAddCoins(int amount) {
  // Counted twice on purpose of use: this counter is the base WinWithCoinBonus multiplies, while
  // the profile holds the player's balance.
  EOLCoinsCollected = SaturatingAdd(EOLCoinsCollected, amount);
  profile_.AddCoins(amount);
}

bool GameManager::CanBuy(int amount) const { return activeProfile.coins > amount; }

void GameManager::ShowInterstitialAtWinOrFail() {
  // The first levels are kept free of interruptions.
  if (!lm || lm->currentLevel < kFirstLevelWithAds) return;
  // The threshold grows with the counter: at a cooldown of 30 and a currentAdCycle of 2, the call
  // is due from 60 seconds on.
  const float t = static_cast<float>(engine::Time::time());
  const float c = static_cast<float>(activeProfile.currentAdCycle);
  // A stored counter of 0 would divide by zero; treat it as always due.
  const bool due = c != 0 ? t / c >= adCooldown_ : true;
  if (!due) return;
  profile_.AdvanceAdCycle();
}

void GameManager::ShowRewardedToSkipLevel() {}

// These go through the normal paths, so the first two can win the level. The modifier 0 is ignored
// here and levelScore still rises by one.
void GameManager::AddDummyScore() { OnAddScore(0, false, false); }
void GameManager::AddDummyBonus() { OnAddScore(1, true, false); }
void GameManager::AddDummyCoins() { OnAddCoins(1000); }

void GameManager::PauseGame() {
  // Already paused: the scale in force is ours, keep it.
  if (paused_) return;
  paused_ = true;
  engine::World::Current().SetTimeScale(0);
  // The stick's finger lift would go unseen while the menu hides it.
  if (joystick) joystick->Cancel();
}

// Sets the scale to 1, not to an earlier value. The guard keeps a call without a pause from
// touching the scale.
void GameManager::ResumeGame() {
  if (!paused_) return;
  paused_ = false;
  engine::World::Current().SetTimeScale(1);
}

void GameManager::OnDestroy() {
  // The scale is touched only if this manager paused the game and a world still exists.
  if (paused_ && engine::World::HasCurrent()) engine::World::Current().SetTimeScale(1);
  paused_ = false;
}

}  // namespace Framework
