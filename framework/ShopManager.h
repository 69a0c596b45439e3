#pragma once
// The optional shop: two tabs of items bought with coins. Ownership and the
// selection per tab live in the profile; the visible list is rebuilt from the
// cell template every time the shop opens or changes.
#include <string>
#include <vector>

#include "engine/Component.h"
#include "engine/GameObject.h"
#include "engine/Object.h"
#include "engine/Reflect.h"
#include "engine/UI.h"
#include "framework/ShopItem.h"
#include "framework/ShopItemType.h"
#include "framework/ShopUiItem.h"

namespace Framework {

class GameManager;

class ShopManager : public engine::Component {
 public:
  bool isShopEnabled = false;
  engine::TemplateRef itemUi;  // the cell template; its root carries a ShopUiItem
  engine::Ref<engine::ScrollRect> scrollArea;
  engine::Ref<engine::Button> shopTab_1_Btn;  // may be empty
  engine::Ref<engine::Button> shopTab_2_Btn;  // may be empty
  engine::Ref<engine::Button> rvButton;
  ShopItemType activeShopItemType = ShopItemType::ShopItemType1;
  engine::Ref<engine::GameObject> localShopView;
  engine::Ref<engine::Button> localShopButton;
  engine::Ref<engine::Button> localCloseButton;
  // The balance on the shop screen itself (may be empty): the menu's coin
  // label is drawn behind the shop, so the shop shows its own.
  engine::Ref<engine::Text> coinBalanceLabel;
  std::vector<ShopItem> shopItems_1;
  std::vector<ShopItem> shopItems_2;
  // What the reward button pays, once per won level; sized against what a
  // level earns so the prices keep their meaning.
  int rewardCoins = 150;
  std::vector<engine::Ref<ShopUiItem>> shopUiItems;  // every cell made; nothing reads it
  // The list has no layout of its own: cells are placed in rows from the top
  // of the content container, which grows to hold them (for scrolling).
  int cellsPerRow = 3;
  engine::Vector2 cellSize{280, 280};
  engine::Vector2 cellSpacing{40, 40};
  // The profile, the balance test and the menus; the game manager hands
  // itself in when the scene leaves it unset.
  engine::Ref<GameManager> gameManager;

  static void Reflect(engine::Fields<ShopManager>& f);

  void Start() override;

  // Rewires the tab and reward buttons and rebuilds the active tab's cells.
  void Init();
  void OnShopTab_1_Clicked();
  void OnShopTab_2_Clicked();
  // Unlocks, pays and selects the item in one save and refreshes the menu's
  // labels; the caller rebuilds.
  void BuyItem(ShopItem& item);
  // Stores the item as its tab's selection, saves, and rebuilds.
  void SelectItem(const ShopItem& item);

  // The items of a tab.
  const std::vector<ShopItem>& ItemsOf(ShopItemType type) const;
  // The item the profile has selected in a tab; null without a game manager
  // or when the stored id is not in the list. The leader wears the first
  // tab's pick, the crowd the second's.
  const ShopItem* SelectedItem(ShopItemType type) const;
  // The cells of the list as it stands (content children with a ShopUiItem).
  std::vector<ShopUiItem*> VisibleCells() const;
  // True when a level was won since the reward was last taken.
  bool RewardAvailable() const;
  bool IsOpen() const { return localShopView && localShopView->activeInHierarchy(); }

  void CollectSceneProblems(std::vector<std::string>& problems) const override;

 private:

  void OpenShopOnTap();
  void CloseShopOnTap();
  void GetCoins();
  void GiveRewardOnComplete();
  void CleanUpPreviousInit();
  void SyncShopWithSavedData();
  void ShowBalance();
  void ShowRewardOffer();
  void BuildCells(ShopItemType type);
  void PlaceCell(engine::GameObject& cell, int position) const;
  void FitContent(int cellCount) const;
  std::vector<ShopItem>& MutableItemsOf(ShopItemType type);

  // Listener ids this manager attached, so a rebuild replaces rather than stacks.
  int tab1Listener_ = 0;
  int tab2Listener_ = 0;
  int rvListener_ = 0;
};

}  // namespace Framework
