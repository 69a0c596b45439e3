/*
 * Lists a shop item's seven fields for the engine's reflection, so the shop manager's item lists
 * can be held as scene data.
 */
#include "framework/ShopItem.h"

#include "engine/FieldCodecs.h"

namespace Framework {

void ShopItem::Reflect(engine::Fields<ShopItem>& f) {
  f.Field("shopItemType", &ShopItem::shopItemType)
      .Field("price", &ShopItem::price)
      .Field("itemId", &ShopItem::itemId)
      .Field("itemPic", &ShopItem::itemPic)
      .Field("itemPicColor", &ShopItem::itemPicColor)
      .Field("itemTemplate", &ShopItem::itemTemplate)
      .Field("isUnlocked", &ShopItem::isUnlocked);
}

}  // namespace Framework
