#pragma once
// One cell of the shop list, copied from the cell template on every rebuild.
// It shows one item and handles its own taps: a locked item is bought (when
// the balance allows), an unlocked one selected.
#include <vector>

#include "engine/Component.h"
#include "engine/Math.h"
#include "engine/Object.h"
#include "engine/Reflect.h"
#include "engine/UI.h"
#include "framework/ShopItem.h"

namespace Framework {

class ShopManager;

class ShopUiItem : public engine::Component {
 public:
  engine::Ref<engine::UIImage> itemImage;
  engine::Ref<engine::Text> itemPrice;
  // Locked cells keep the template's own tint; see ShopUiItem.cpp.
  engine::Color lockedColor{1, 0, 0, 1};
  engine::Color unlockedColor{0, 1, 1, 1};
  engine::Color activeColor{0, 1, 0, 1};
  // The shop that made this cell, handed in before Init: a template cannot
  // point at the scene's shop.
  engine::Ref<ShopManager> shop;

  static void Reflect(engine::Fields<ShopUiItem>& f);

  // Shows `item` (counted `itemIndex` among its tab's items) and wires the tap.
  void Init(const ShopItem& item, int itemIndex);
  // Stores the item as its tab's selection, saves, and rebuilds the shop.
  void OnSelectButtonTapped(const ShopItem& item);

  const ShopItem& item() const { return item_; }
  engine::Button* button() const { return b.get(); }

  void CollectSceneProblems(std::vector<std::string>& problems) const override;

 private:
  void BuyIfCanAfford(const ShopItem& item);

  engine::Ref<engine::Button> b;
  ShopItem item_;  // the copy the tap handlers act on
};

}  // namespace Framework
