/*
 * Runs the shop from wiring to payout. Start links the view and its buttons to the menu; opening
 * the shop, switching tabs, selecting an item and claiming the reward then all go through Init,
 * which rebuilds the active tab from scratch. A rebuild turns the profile's owned ids into
 * isUnlocked flags on the item lists and makes the cells from those lists. Purchases and rewards
 * are saved by the profile store, while the level of the last claim is kept apart in Prefs.
 * CollectSceneProblems checks the authored data that the other methods rely on.
 */
#include "framework/ShopManager.h"

#include <stdexcept>
#include <string>

#include "engine/FieldCodecs.h"
#include "engine/Log.h"
#include "engine/Prefs.h"
#include "engine/Template.h"
#include "engine/World.h"
#include "framework/GameManager.h"
#include "framework/MenuManager.h"

namespace Framework {

void ShopManager::Reflect(engine::Fields<ShopManager>& f) {
  using S = ShopManager;
  f.Field("isShopEnabled", &S::isShopEnabled)
      .Field("itemUi", &S::itemUi)
      .Field("scrollArea", &S::scrollArea)
      .Field("shopTab_1_Btn", &S::shopTab_1_Btn)
      .Field("shopTab_2_Btn", &S::shopTab_2_Btn)
      .Field("rvButton", &S::rvButton)
      .Field("activeShopItemType", &S::activeShopItemType)
      .Field("localShopView", &S::localShopView)
      .Field("localShopButton", &S::localShopButton)
      .Field("localCloseButton", &S::localCloseButton)
      .Field("coinBalanceLabel", &S::coinBalanceLabel)
      .Field("shopItems_1", &S::shopItems_1)
      .Field("shopItems_2", &S::shopItems_2)
      .Field("rewardCoins", &S::rewardCoins)
      .Field("cellsPerRow", &S::cellsPerRow)
      .Field("cellSize", &S::cellSize)
      .Field("cellSpacing", &S::cellSpacing)
      .Field("gameManager", &S::gameManager)
      .Method("Init", &S::Init)
      .Method("OnShopTab_1_Clicked", &S::OnShopTab_1_Clicked)
      .Method("OnShopTab_2_Clicked", &S::OnShopTab_2_Clicked);
}

namespace {
constexpr const char* kCanvasTag = "Framework_Canvas";
// The level the player stood on when the reward was last taken. Levels only
// move on with a win, so a different level means a win since then.
constexpr const char* kRewardClaimedKey = "RewardClaimedLevel";
// Before any claim: the first level, where nothing is won yet.
constexpr int kNoClaimYet = 1;

const char* ListName(ShopItemType type) { return type == ShopItemType::ShopItemType1 ? "shopItems_1" : "shopItems_2"; }
// The enum value is the index into the names array, so the names must stay in the order of the
// values 0 and 1.
const char* TabName(ShopItemType type) { return engine::EnumNames<ShopItemType>::names[static_cast<int>(type)]; }

// Replaces the handler this manager attached earlier (id 0: none yet).
void ReplaceListener(engine::Button& button, int& id, engine::Button::Listener l) {
  // Init attaches its handlers on each rebuild; without this removal they would pile up and one
  // tap would run them all.
  if (id != 0) button.RemoveListener(id);
  id = button.AddListener(std::move(l));
}

// Moves `child` under `parent` as its last child, so it draws above its siblings.
void ParentLast(engine::GameObject& child, engine::Transform& parent) {
  child.transform().SetParent(&parent, true);
  child.transform().SetAsLastSibling();
}

// What the cell template's root declares, read from its file: templates are
// only built when copied, so their fields cannot be checked any other way.
const engine::Json* TemplateComponent(const engine::Template& t, const std::string& type) {
  // Searches the root object alone, so a component on a child is not found. The result points into
  // the template's own JSON and must not outlive it.
  const engine::Json& root = t.root();
  if (!root.contains("components") || !root["components"].is_array()) return nullptr;
  for (const engine::Json& c : root["components"])
    if (c.value("type", "") == type) return &c;
  return nullptr;
}
bool HasReference(const engine::Json& component, const char* field) {
  // A missing field and a null one both count as unset; a reference is written as a string such as
  // "#id".
  return component.contains(field) && component[field].is_string();
}
}  // namespace

void ShopManager::Start() {
  // A disabled shop leaves the menu exactly as the scene has it.
  if (!isShopEnabled) return;
  engine::Log::Info("SHOP Start()");
  Framework::MenuManager* mm = gameManager ? gameManager->MenuManager() : nullptr;
  if (!mm) {
    engine::Log::Error("ShopManager on " + gameObject().Path() +
                       ": no GameManager with a MenuManager in the scene; add both, or set isShopEnabled to false");
    return;
  }
  // From here on EnableView hides the shop along with the other views, and the back key can tell
  // that it is open.
  mm->shopView = localShopView;
  // The handlers hold a Ref and test it, so a tap that comes after this manager is gone does
  // nothing.
  const engine::Ref<ShopManager> self(this);
  // Both buttons must be set by now; CollectSceneProblems reports either one left empty while the
  // shop is enabled.
  localShopButton->AddListener([self] {
    if (self) self->OpenShopOnTap();
  });
  localCloseButton->AddListener([self] {
    if (self) self->CloseShopOnTap();
  });
  if (engine::GameObject* canvas = engine::world().FindWithTag(kCanvasTag)) ParentLast(*localShopView, canvas->transform());
  if (mm->mainView) ParentLast(localShopButton->gameObject(), mm->mainView->transform());
  localShopButton->gameObject().SetActive(true);
}

void ShopManager::OpenShopOnTap() {
  // Rebuild before showing, so the view appears with current cells, balance and offer. If the
  // rebuild throws, the menu stays on the view it had.
  Init();
  if (gameManager && gameManager->MenuManager())
    gameManager->MenuManager()->EnableView(gameManager->MenuManager()->shopView);
}

void ShopManager::CloseShopOnTap() {
  if (gameManager && gameManager->MenuManager())
    gameManager->MenuManager()->EnableView(gameManager->MenuManager()->mainView);
}

void ShopManager::OnShopTab_1_Clicked() {
  // Set the tab first: Init reads it to choose which owned ids to sync and which cells to build.
  activeShopItemType = ShopItemType::ShopItemType1;
  Init();
}

void ShopManager::OnShopTab_2_Clicked() {
  activeShopItemType = ShopItemType::ShopItemType2;
  Init();
}

// Can be called again at any time while the shop is in use: handlers are replaced rather than
// added, and the previous cells are cleared before new ones are made.
void ShopManager::Init() {
  const engine::Ref<ShopManager> self(this);
  if (shopTab_1_Btn) ReplaceListener(*shopTab_1_Btn, tab1Listener_, [self] {
      if (self) self->OnShopTab_1_Clicked();
    });
  if (shopTab_2_Btn) ReplaceListener(*shopTab_2_Btn, tab2Listener_, [self] {
      if (self) self->OnShopTab_2_Clicked();
    });
  CleanUpPreviousInit();
  // Must come before BuildCells, which hands each item to its cell; in the other order a newly
  // loaded owned item would reach its cell still marked as locked.
  SyncShopWithSavedData();
  BuildCells(activeShopItemType);
  ShowBalance();
  if (rvButton) ReplaceListener(*rvButton, rvListener_, [self] {
      if (self) self->GetCoins();
    });
  ShowRewardOffer();
}

bool ShopManager::RewardAvailable() const {
  const GameManager* gm = gameManager.get();
  if (!gm) return false;
  // After a claim on level 4 the stored value is 4, so the offer is closed until a win moves the
  // profile to level 5. A new player has no stored value and gets the default 1, which equals
  // level 1, so nothing is offered before the first win.
  return engine::Prefs::GetInt(kRewardClaimedKey, kNoClaimYet) != gm->activeProfile.currentLevel;
}

// The button says what it gives, or when it gives it again.
void ShopManager::ShowRewardOffer() {
  if (!rvButton) return;
  const bool available = RewardAvailable();
  rvButton->interactable = available;
  engine::Text* label = rvButton->gameObject().GetComponentInChildren<engine::Text>(true);
  if (!label) return;
  const std::string coins = std::to_string(rewardCoins);
  // With rewardCoins at 50 this reads "+50 COINS" when the reward can be taken and "WIN A LEVEL:
  // +50" when it cannot.
  label->SetText(available ? "+" + coins + " COINS" : "WIN A LEVEL: +" + coins);
}

// Every change of the balance in the shop ends in a rebuild, so the shop's
// own label is written here.
void ShopManager::ShowBalance() {
  const GameManager* gm = gameManager.get();
  if (!coinBalanceLabel || !gm) return;
  coinBalanceLabel->SetText(std::to_string(gm->activeProfile.coins));
}

void ShopManager::CleanUpPreviousInit() {
  if (!scrollArea || !scrollArea->content) return;
  for (engine::Transform* child : scrollArea->content->transform().children()) {
    engine::GameObject& cell = child->gameObject();
    // Already on its way out from an earlier rebuild in this pass.
    if (cell.IsPendingDestroy()) continue;
    // A destroyed cell can stay among the children for a while, marked as pending, which is why
    // the loop above has to skip such cells.
    engine::Destroy(&cell);
  }
}

// Handles the active tab alone; the other one is synced when it is opened. Flags are set and not
// cleared, so an item authored as unlocked stays unlocked even if the profile does not list it.
void ShopManager::SyncShopWithSavedData() {
  const GameManager* gm = gameManager.get();
  if (!gm) return;
  const bool first = activeShopItemType == ShopItemType::ShopItemType1;
  const std::vector<int>& owned =
      first ? gm->activeProfile.unlockedShopItemsType_1 : gm->activeProfile.unlockedShopItemsType_2;
  std::vector<ShopItem>& items = MutableItemsOf(activeShopItemType);
  for (int id : owned) {
    // Stored ids are list positions; a profile the scene cannot show stops the rebuild.
    if (id < 0 || id >= static_cast<int>(items.size()))
      throw std::out_of_range("ShopManager on " + gameObject().Path() + ": the profile owns item " + std::to_string(id) +
                              " of " + TabName(activeShopItemType) + " but " + ListName(activeShopItemType) + " has " +
                              std::to_string(items.size()) + " items; add items up to that id to the scene");
    items[static_cast<size_t>(id)].isUnlocked = true;
  }
}

void ShopManager::BuildCells(ShopItemType type) {
  if (!itemUi || !scrollArea || !scrollArea->content) return;
  engine::Transform& content = scrollArea->content->transform();
  // Counts the cells made, not list positions: if the item at position 1 is skipped, the one at
  // position 2 takes cell 1 and the grid has no gap.
  int counter = 0;
  for (const ShopItem& item : MutableItemsOf(type)) {
    // Items of the other tab are neither shown nor counted.
    if (item.shopItemType != type) continue;
    engine::GameObject* go = engine::world().Instantiate(itemUi, &content);
    ShopUiItem* cell = go->GetComponent<ShopUiItem>();
    if (!cell) {
      engine::Log::Error("ShopManager on " + gameObject().Path() + ": the cell template " + itemUi->file() +
                         " has no ShopUiItem on its root object; add one");
      // Remove the copy just made and stop, since further copies of the same template would lack
      // the component too.
      engine::Destroy(go);
      return;
    }
    // Set before Init, so the cell already knows its shop while it sets itself up.
    cell->shop = engine::Ref<ShopManager>(this);
    cell->Init(item, counter);
    PlaceCell(*go, counter);
    shopUiItems.emplace_back(cell);
    ++counter;
  }
  FitContent(counter);
}

// Turns a running cell number into a place in the grid, filling rows from left to right and then
// downwards. Position 4 with 3 cells per row is row 1, column 1. For cells of 100 x 120 with a
// spacing of 10 that gives left 110 and top -130, so the corners are (110, -250) and (210, -130).
void ShopManager::PlaceCell(engine::GameObject& cell, int position) const {
  engine::UIRect* r = cell.GetComponent<engine::UIRect>();
  // Fewer than one cell per row would divide by zero below, so the cell then keeps the template's
  // own placement.
  if (!r || cellsPerRow < 1) return;
  const int row = position / cellsPerRow, column = position % cellsPerRow;
  const float left = column * (cellSize.x + cellSpacing.x);
  const float top = -row * (cellSize.y + cellSpacing.y);
  // Both anchors sit on the parent's top left corner, so the offsets measure from there; y grows
  // upwards, which makes lower rows negative.
  r->anchorMin = r->anchorMax = engine::Vector2(0, 1);
  r->offsetMin = engine::Vector2(left, top - cellSize.y);
  r->offsetMax = engine::Vector2(left + cellSize.x, top);
}

void ShopManager::FitContent(int cellCount) const {
  // Relies on BuildCells having checked scrollArea and its content.
  engine::UIRect* r = scrollArea->content->GetComponent<engine::UIRect>();
  if (!r || cellsPerRow < 1) return;
  // Rounds up so that a partly filled row counts: 7 cells at 3 per row give (7 + 2) / 3 = 3 rows.
  // With a cell height of 120 and a spacing of 10 the height is 3 * 120 + 2 * 10 = 380. No cells
  // give 0 rows, and the separate case below keeps the spacing term from making the height
  // negative.
  const int rows = (cellCount + cellsPerRow - 1) / cellsPerRow;
  const float height = rows > 0 ? rows * cellSize.y + (rows - 1) * cellSpacing.y : 0.0f;
  // Hangs from the top of the scroll area, as ScrollRect expects.
  r->anchorMin = engine::Vector2(0, 1);
  // The anchors span the parent's full width, so the zero x offsets below make the content exactly
  // as wide as its parent.
  r->anchorMax = engine::Vector2(1, 1);
  r->offsetMin = engine::Vector2(0, -height);
  r->offsetMax = engine::Vector2(0, 0);
}

// Marks the item as unlocked in the caller's object and in the list, then records the purchase in
// the profile. Whether the player can afford it is for the caller to settle beforehand. There is
// no rebuild here, so the shop's cells and own balance label wait for the next Init.
void ShopManager::BuyItem(ShopItem& item) {
  item.isUnlocked = true;
  // The cell hands in its own copy; the list keeps the lasting flag.
  std::vector<ShopItem>& items = MutableItemsOf(item.shopItemType);
  // Guards the list write against an id outside the list.
  if (item.itemId >= 0 && item.itemId < static_cast<int>(items.size()))
    items[static_cast<size_t>(item.itemId)].isUnlocked = true;
  GameManager* gm = gameManager.get();
  if (!gm) return;
  // Ownership, payment and selection go into one save: an item priced at 30 turns 100 coins into
  // 70 and becomes its tab's active item.
  gm->profile().BuyItem(item.shopItemType, item.itemId, item.price);
  // The menu's coin label too: closing the shop shows it again, and it must
  // not hold the balance from before the purchase.
  if (gm->MenuManager()) {
    // These come after the purchase because the labels read the profile at the moment of the call.
    gm->MenuManager()->UpdateMainMenuLabels();
    gm->MenuManager()->UpdateInGameCurrencyLabel();
  }
}

void ShopManager::SelectItem(const ShopItem& item) {
  if (gameManager) gameManager->profile().SelectItem(item.shopItemType, item.itemId);
  // The rebuild destroys the present cells, and `item` may belong to one of them, so it must not
  // be read after this call.
  Init();
}

// There is no advertising service, so the reward button pays out at once,
// once per win: free coins on every visit would make the prices meaningless.
void ShopManager::GetCoins() {
  // Checked here as well as through the button's state, so a repeated call before the next win
  // pays nothing.
  if (!RewardAvailable()) return;
  GiveRewardOnComplete();
}

void ShopManager::GiveRewardOnComplete() {
  if (rvButton) rvButton->interactable = false;
  GameManager* gm = gameManager.get();
  if (!gm) return;
  // The claim is noted before the coins are added: if the payout failed, the reward would count as
  // taken rather than be open to a second claim.
  engine::Prefs::SetInt(kRewardClaimedKey, gm->activeProfile.currentLevel);
  gm->profile().ClaimReward(rewardCoins);
  if (gm->MenuManager()) {
    gm->MenuManager()->UpdateMainMenuLabels();
    gm->MenuManager()->UpdateInGameCurrencyLabel();
  }
  // The level now equals the stored claim, so this rebuild shows the new balance and switches the
  // button to its "WIN A LEVEL" text.
  Init();
}

const std::vector<ShopItem>& ShopManager::ItemsOf(ShopItemType type) const {
  return type == ShopItemType::ShopItemType1 ? shopItems_1 : shopItems_2;
}

// Uses the id stored in the profile as a position in the tab's list. Without a game manager, or
// with an id outside the list, the result is null, so callers must test it. The pointer leads into
// the list itself and is good only until that list is resized or replaced.
const ShopItem* ShopManager::SelectedItem(ShopItemType type) const {
  const GameManager* gm = gameManager.get();
  if (!gm) return nullptr;
  const int id = type == ShopItemType::ShopItemType1 ? gm->activeProfile.activeShopItemType_1_Index
                                                     : gm->activeProfile.activeShopItemType_2_Index;
  const std::vector<ShopItem>& items = ItemsOf(type);
  if (id < 0 || id >= static_cast<int>(items.size())) return nullptr;
  return &items[static_cast<size_t>(id)];
}

std::vector<ShopItem>& ShopManager::MutableItemsOf(ShopItemType type) {
  return type == ShopItemType::ShopItemType1 ? shopItems_1 : shopItems_2;
}

std::vector<ShopUiItem*> ShopManager::VisibleCells() const {
  std::vector<ShopUiItem*> out;
  if (!scrollArea || !scrollArea->content) return out;
  for (engine::Transform* child : scrollArea->content->transform().children()) {
    engine::GameObject& go = child->gameObject();
    // Right after a rebuild the old cells may still be children next to the new ones; skipping
    // them keeps, say, 6 items from being returned as 12 cells.
    if (go.IsPendingDestroy() || go.IsDestroyed()) continue;
    if (ShopUiItem* cell = go.GetComponent<ShopUiItem>()) out.push_back(cell);
  }
  return out;
}

// Adds one message per problem and leaves earlier entries in place, so a single pass can name
// several mistakes. Item, reward and row checks run even for a disabled shop; the links to views,
// buttons and the template are required only when it is enabled.
void ShopManager::CollectSceneProblems(std::vector<std::string>& problems) const {
  const std::string who = "ShopManager on " + gameObject().Path() + ": ";
  for (ShopItemType type : {ShopItemType::ShopItemType1, ShopItemType::ShopItemType2}) {
    const std::vector<ShopItem>& items = ItemsOf(type);
    for (size_t i = 0; i < items.size(); ++i) {
      const ShopItem& item = items[i];
      const std::string at = who + ListName(type) + "[" + std::to_string(i) + "] ";
      if (item.shopItemType != type)
        problems.push_back(at + "is a " + TabName(item.shopItemType) + " item; set its shopItemType to " +
                           TabName(type) + " or move it to the other list (each list holds only its own tab's items)");
      // If the item at position 2 had itemId 5, buying it would store 5, and the next sync would
      // unlock position 5 or throw if the list is shorter.
      if (item.itemId != static_cast<int>(i))
        problems.push_back(at + "has itemId " + std::to_string(item.itemId) + "; set it to " + std::to_string(i) +
                           " (the profile stores ids and the shop reads them back as list positions)");
      if (item.price < 0)
        problems.push_back(at + "has price " + std::to_string(item.price) + "; set a price of 0 or more");
      if (item.itemPic.empty())
        problems.push_back(at + "has no itemPic; name a sprite such as \"circle\" or \"coin\"");
    }
    // Every profile owns item 0 of each tab from the start.
    if (isShopEnabled && items.empty())
      problems.push_back(who + ListName(type) + " is empty; add at least item 0, which every player owns from the start");
  }
  if (rewardCoins < 0)
    problems.push_back(who + "rewardCoins is " + std::to_string(rewardCoins) + "; set it to 0 or more");
  // PlaceCell and FitContent both give up below 1, which would leave the cells and the content
  // unarranged.
  if (cellsPerRow < 1)
    problems.push_back(who + "cellsPerRow is " + std::to_string(cellsPerRow) + "; set it to 1 or more");
  if (!isShopEnabled) return;
  const auto require = [&](bool present, const char* field, const char* fix) {
    if (!present) problems.push_back(who + field + " is not set; " + fix + " (or set isShopEnabled to false)");
  };
  require(localShopView != nullptr, "localShopView", "point it at the shop's view");
  require(localShopButton != nullptr, "localShopButton", "point it at the main menu's shop button");
  require(localCloseButton != nullptr, "localCloseButton", "point it at the shop's close button");
  require(rvButton != nullptr, "rvButton", "point it at the shop's coin-reward button");
  require(scrollArea != nullptr, "scrollArea", "point it at the shop's ScrollRect");
  if (scrollArea && !scrollArea->content)
    problems.push_back(who + "scrollArea (" + scrollArea->gameObject().Path() +
                       ") has no content; set its content to the object that holds the cells");
  require(itemUi != nullptr, "itemUi", "set it to the cell template, e.g. \"@templates/shop_cell.json\"");
  // The remaining checks read the template's JSON, so they need one to be set.
  if (!itemUi) return;
  const std::string templ = who + "itemUi (" + itemUi->file() + ") ";
  const engine::Json* cell = TemplateComponent(*itemUi, "ShopUiItem");
  if (!cell) {
    problems.push_back(templ + "has no ShopUiItem on its root object; add one");
    // The reference checks below look inside this component, so there is nothing more to test
    // without it.
    return;
  }
  if (!TemplateComponent(*itemUi, "Button"))
    problems.push_back(templ + "has no Button on its root object; add one so the cell takes taps");
  if (!HasReference(*cell, "itemImage"))
    problems.push_back(templ + "ShopUiItem has no itemImage; point it at the cell's picture (\"#id\")");
  if (!HasReference(*cell, "itemPrice"))
    problems.push_back(templ + "ShopUiItem has no itemPrice; point it at the cell's price text (\"#id\")");
}

}  // namespace Framework
