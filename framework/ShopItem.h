#pragma once
// One item on sale: scene data held in the shop manager's per-tab lists.
// itemId is also the item's position in its list; the profile stores ids and
// the shop reads them back as positions.
#include <string>

#include "engine/Math.h"
#include "engine/Reflect.h"
#include "framework/ShopItemType.h"

namespace Framework {

struct ShopItem {
  ShopItemType shopItemType = ShopItemType::ShopItemType1;
  int price = 0;
  int itemId = 0;
  // A sprite name the UI renderer knows ("circle", "coin", "rounded", ...);
  // itemPicColor tints it, so one shape serves several items.
  std::string itemPic = "circle";
  engine::Color itemPicColor = engine::Color::White();
  engine::TemplateRef itemTemplate;  // no operation uses it
  bool isUnlocked = false;

  static void Reflect(engine::Fields<ShopItem>& f);
};

}  // namespace Framework
