#pragma once
// All of the player's progress. The game changes the one instance in place and
// saves it whole; the member order below is the order of the save text.
#include <vector>

#include "engine/Reflect.h"
#include "framework/LevelsCycle.h"

namespace Framework {

struct PlayerGameProfile {
  int currentLevel = 1;
  int bestScore = 0;
  int coins = 0;
  int currentAdCycle = 1;
  // Item 0 of each shop tab is owned from the start.
  std::vector<int> unlockedShopItemsType_1 = {0};
  std::vector<int> unlockedShopItemsType_2 = {0};
  int activeShopItemIndex = 0;  // kept for older saves; nothing reads it
  int activeShopItemType_1_Index = 0;
  int activeShopItemType_2_Index = 0;
  int activeThemeIndex = 0;  // kept for older saves; nothing reads it
  LevelsCycle currentLevelsCycleData;
  int progressToReward = 0;

  int RewardProgress() const { return progressToReward; }
  void SetRewardProgress(int value) { progressToReward = value; }

  bool operator==(const PlayerGameProfile&) const = default;

  static void Reflect(engine::Fields<PlayerGameProfile>& f);
};

}  // namespace Framework
