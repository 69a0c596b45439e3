/*
 * Applies each change to the in-memory profile and then passes the whole record to DataManager
 * through Commit. Adopt alone skips that save.
 */
#include "framework/ProfileStore.h"

#include <utility>

#include "framework/DataManager.h"
#include "framework/Saturating.h"

namespace Framework {

namespace {
// Returns a reference into the profile, so callers edit the record in place. A type other than
// ShopItemType1 means the second tab.
std::vector<int>& Owned(PlayerGameProfile& p, ShopItemType type) {
  return type == ShopItemType::ShopItemType1 ? p.unlockedShopItemsType_1 : p.unlockedShopItemsType_2;
}
int& Selected(PlayerGameProfile& p, ShopItemType type) {
  return type == ShopItemType::ShopItemType1 ? p.activeShopItemType_1_Index : p.activeShopItemType_2_Index;
}
}  // namespace

void ProfileStore::Adopt(PlayerGameProfile loaded) { profile_ = std::move(loaded); }

void ProfileStore::CreateNew(LevelsCycle firstCycle) {
  profile_ = PlayerGameProfile{};
  profile_.currentLevelsCycleData = std::move(firstCycle);
  Commit();
}

void ProfileStore::ReplaceRepaired(PlayerGameProfile repaired) {
  profile_ = std::move(repaired);
  Commit();
}

void ProfileStore::AddCoins(int amount) {
  // With a balance of INT_MAX - 5, adding 10 stores INT_MAX.
  profile_.coins = SaturatingAdd(profile_.coins, amount);
  Commit();
}

void ProfileStore::RaiseBestScore(int score) {
  profile_.bestScore = score;
  Commit();
}

void ProfileStore::AdvanceAdCycle() {
  profile_.currentAdCycle = SaturatingAdd(profile_.currentAdCycle, 1);
  Commit();
}

void ProfileStore::WinLevel(int bonusCoins, std::optional<LevelsCycle> nextCycle) {
  profile_.coins = SaturatingAdd(profile_.coins, bonusCoins);
  // Without a next cycle the current one stays as it is.
  if (nextCycle) profile_.currentLevelsCycleData = std::move(*nextCycle);
  ++profile_.currentLevel;
  Commit();
}

void ProfileStore::BuyItem(ShopItemType type, int itemId, int price) {
  // The caller decides that the item is affordable and not yet owned; this step pushes the id and
  // subtracts the price as given.
  Owned(profile_, type).push_back(itemId);
  profile_.coins -= price;
  Selected(profile_, type) = itemId;
  Commit();
}

void ProfileStore::SelectItem(ShopItemType type, int itemId) {
  Selected(profile_, type) = itemId;
  Commit();
}

// The shop's reward is coins like any other; its own name says where they came from.
void ProfileStore::ClaimReward(int coins) { AddCoins(coins); }

void ProfileStore::Commit() {
  DataManager::SetPlayerGameProfileData(profile_);
  ++commits_;
}

}  // namespace Framework
