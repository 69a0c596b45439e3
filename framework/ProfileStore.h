#pragma once
// The one owner of the player's profile in memory. Every change is a named
// transition that saves the whole record once, so a moment of play (a win, a
// purchase) is one save and the stored text never holds half of it. Everyone
// else reads the profile through Get().
#include <optional>

#include "framework/LevelsCycle.h"
#include "framework/PlayerGameProfile.h"
#include "framework/ShopItemType.h"

namespace Framework {

class ProfileStoreTestAccess;

class ProfileStore {
 public:
  const PlayerGameProfile& Get() const { return profile_; }
  // Saves made by this store, for the tests that hold a moment to one save.
  int Commits() const { return commits_; }

  // The profile as read from storage; it is stored already, so nothing is saved.
  void Adopt(PlayerGameProfile loaded);
  // First start: a profile with its defaults, playing `firstCycle`.
  void CreateNew(LevelsCycle firstCycle);
  // A loaded profile brought back in line with the level data.
  void ReplaceRepaired(PlayerGameProfile repaired);

  // A coin pickup or the debug coins.
  void AddCoins(int amount);
  // A fail that beat the best run score.
  void RaiseBestScore(int score);
  void AdvanceAdCycle();
  // A won level: the end-of-level bonus, the next level number and, when the
  // win ends a cycle, the cycle that follows, saved together.
  void WinLevel(int bonusCoins, std::optional<LevelsCycle> nextCycle);
  // Owned, paid and selected in one step.
  void BuyItem(ShopItemType type, int itemId, int price);
  void SelectItem(ShopItemType type, int itemId);
  // The shop's coin reward.
  void ClaimReward(int coins);

 private:
  friend class ProfileStoreTestAccess;
  void Commit();

  PlayerGameProfile profile_;
  int commits_ = 0;
};

// TEST ONLY: sets up a profile in memory without a save, to show whether a
// later step saves. Game code never calls it.
class ProfileStoreTestAccess {
 public:
  static PlayerGameProfile& Edit(ProfileStore& store) { return store.profile_; }
};

}  // namespace Framework
