#include "framework/ShopUiItem.h"

#include <string>

#include "engine/FieldCodecs.h"
#include "engine/GameObject.h"
#include "framework/GameManager.h"
#include "framework/ShopManager.h"

namespace Framework {

void ShopUiItem::Reflect(engine::Fields<ShopUiItem>& f) {
  f.Field("itemImage", &ShopUiItem::itemImage).Required("point it at the cell's picture")
      .Field("itemPrice", &ShopUiItem::itemPrice).Required("point it at the cell's price text")
      .Field("lockedColor", &ShopUiItem::lockedColor)
      .Field("unlockedColor", &ShopUiItem::unlockedColor)
      .Field("activeColor", &ShopUiItem::activeColor);
}

void ShopUiItem::Init(const ShopItem& item, int itemIndex) {
  item_ = item;
  b = GetComponent<engine::Button>();
  if (b) b->interactable = true;
  if (itemImage) {
    itemImage->sprite = item.itemPic;
    itemImage->color = item.itemPicColor;
  }
  // Not " " + string: gcc 12 at -O3 reads that as an overlapping copy (-Wrestrict).
  if (itemPrice) itemPrice->SetText(std::string(" ").append(std::to_string(item.price)));
  engine::UIImage* tint = GetComponent<engine::UIImage>();
  if (item.isUnlocked) {
    if (itemPrice) itemPrice->SetText("");
    if (tint) tint->color = unlockedColor;
    const GameManager* gm = shop ? shop->gameManager.get() : nullptr;
    const int selected = !gm ? -1
                         : item.shopItemType == ShopItemType::ShopItemType1
                             ? gm->activeProfile.activeShopItemType_1_Index
                             : gm->activeProfile.activeShopItemType_2_Index;
    if (itemIndex == selected && tint) tint->color = activeColor;
  } else if (tint) {
    // Locked cells say so by colour too, not only by showing a price.
    tint->color = lockedColor;
  }
  if (b) {
    // A cell may be initialised again; one handler per tap.
    b->RemoveAllListeners();
    const bool owned = item.isUnlocked;
    b->AddListener([this, owned] {
      if (owned)
        OnSelectButtonTapped(item_);
      else
        BuyIfCanAfford(item_);
    });
  }
  gameObject().SetActive(true);
}

void ShopUiItem::BuyIfCanAfford(const ShopItem& item) {
  // A cell outside a shop with a game manager has nothing to buy from.
  if (!shop || !shop->gameManager) return;
  // Not enough coins: the tap does nothing.
  if (!shop->gameManager->CanBuy(item.price)) return;
  // BuyItem marks its argument bought; the shop's list keeps the lasting flag.
  ShopItem bought = item;
  // Bought is also selected, in the same save; one rebuild (which replaces
  // this cell) shows both.
  shop->BuyItem(bought);
  shop->Init();
}

void ShopUiItem::OnSelectButtonTapped(const ShopItem& item) {
  if (shop) shop->SelectItem(item);
}

void ShopUiItem::CollectSceneProblems(std::vector<std::string>& problems) const {
  const std::string who = "ShopUiItem on " + gameObject().Path() + ": ";
  if (!GetComponent<engine::Button>()) problems.push_back(who + "the cell has no Button; add one so it takes taps");
}

}  // namespace Framework
