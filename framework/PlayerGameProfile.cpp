/*
 * Gives the engine's reflection a text key for each member of the profile, from the level and
 * coins to the nested cycle data.
 */
#include "framework/PlayerGameProfile.h"

#include "engine/FieldCodecs.h"

namespace Framework {

void PlayerGameProfile::Reflect(engine::Fields<PlayerGameProfile>& f) {
  using P = PlayerGameProfile;
  // Keep this chain in step with the struct: a member left out here stays unknown to reflection,
  // though operator== would still compare it.
  f.Field("currentLevel", &P::currentLevel)
      .Field("bestScore", &P::bestScore)
      .Field("coins", &P::coins)
      .Field("currentAdCycle", &P::currentAdCycle)
      .Field("unlockedShopItemsType_1", &P::unlockedShopItemsType_1)
      .Field("unlockedShopItemsType_2", &P::unlockedShopItemsType_2)
      .Field("activeShopItemIndex", &P::activeShopItemIndex)
      .Field("activeShopItemType_1_Index", &P::activeShopItemType_1_Index)
      .Field("activeShopItemType_2_Index", &P::activeShopItemType_2_Index)
      .Field("activeThemeIndex", &P::activeThemeIndex)
      .Field("currentLevelsCycleData", &P::currentLevelsCycleData)
      .Field("progressToReward", &P::progressToReward);
}

}  // namespace Framework
