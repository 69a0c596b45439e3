/*
 * Runs the shop inside a game scene, covering opening it, building its cells, buying, selecting,
 * taking the reward and refusing bad scene data. Most cases store a profile, open the scene, run a
 * frame, open the shop and then tap cells or buttons. The outcome is compared in three places that
 * must agree: the stored profile, the live profile and what the cells and labels show. A change of
 * profile or of scene data takes effect when the scene is next opened. The last part repeats the
 * walk on the shipped scene.
 */
#include <gtest/gtest.h>

#include <climits>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "../support/ProfileSaves.h"
#include "GameSceneFixture.h"
#include "engine/UI.h"
#include "framework/ShopManager.h"
#include "framework/ShopUiItem.h"

using crowdig_test::GameSceneTest;
using crowdig_test::ProfileSaves;
using crowdig_test::SceneComponent;
using crowdig_test::SceneObject;
using engine::Color;
using engine::Json;
using Framework::PlayerGameProfile;
using Framework::ShopItemType;
using Framework::ShopManager;
using Framework::ShopUiItem;

namespace {

namespace fs = std::filesystem;

// The shipped cell template's tints.
const Color kLocked(0x3A / 255.0f, 0x45 / 255.0f, 0x66 / 255.0f, 1);
// An owned item that is not the selected one.
const Color kUnlocked(0x2E / 255.0f, 0x8C / 255.0f, 0x9A / 255.0f, 1);
// The selected item of the tab being shown.
const Color kActive(0x3C / 255.0f, 0xC4 / 255.0f, 0x6A / 255.0f, 1);

// The id has to equal the item's position in its list, and the tab has to match the list it goes
// into, or the scene is refused at load.
Json Item(const char* tab, int id, int price) {
  return {{"shopItemType", tab}, {"price", price}, {"itemId", id}, {"itemPic", "circle"}};
}
// The id is what the "#..." references in the shop component resolve to.
Json TapTarget(const char* name, const char* id) {
  return {{"name", name}, {"id", id}, {"components", Json::array({{{"type", "Button"}}})}};
}

// The framework test scene plus a shop: tab 1 sells items for 0, 100, 250,
// tab 2 for 0, 50, 80. The open button starts under the shop view, hidden, so
// that moving and showing it is observable.
class ShopTest : public GameSceneTest {
 protected:
  // The base set-up runs first because it provides the asset directory and the scene data that are
  // changed here.
  void SetUp() override {
    GameSceneTest::SetUp();
    fs::create_directories(dir_ / "assets" / "templates");
    // The test scene loads from its own asset directory, so the cell template has to be there for
    // "@templates/shop_cell.json" to be found. Using the shipped file ties the tints above to the
    // real template.
    fs::copy_file(fs::path(CROWDIG_ASSET_DIR) / "templates" / "shop_cell.json",
                  dir_ / "assets" / "templates" / "shop_cell.json");
    Json& view = SceneObject(scene_, "Canvas/ShopView");
    Json openButton = TapTarget("ShopButton", "shopButton");
    openButton["active"] = false;
    // Replaces the children of the shop view outright. The scroll area comes with its content
    // object, under which the cells are built.
    view["children"] = Json::array({
        TapTarget("Tab1", "shopTab1"), TapTarget("Tab2", "shopTab2"), TapTarget("Reward", "shopReward"),
        TapTarget("Close", "shopClose"), openButton,
        {{"name", "Balance"}, {"id", "shopBalance"}, {"components", Json::array({{{"type", "Text"}, {"text", "?"}}})}},
        {{"name", "Scroll"},
         {"id", "shopScroll"},
         {"components", Json::array({{{"type", "UIRect"}}, {{"type", "ScrollRect"}, {"content", "#shopContent"}}})},
         {"children", Json::array({{{"name", "Content"}, {"id", "shopContent"}, {"components", Json::array({{{"type", "UIRect"}}})}}})}},
    });
    // Wires the shop to the objects above by id, so renaming an id means changing it in both
    // places.
    SceneObject(scene_, "Game")["children"].push_back(
        {{"name", "ShopManager"},
         {"components", Json::array({{{"type", "ShopManager"},
                                      {"isShopEnabled", true},
                                      {"itemUi", "@templates/shop_cell.json"},
                                      {"scrollArea", "#shopScroll"},
                                      {"shopTab_1_Btn", "#shopTab1"},
                                      {"shopTab_2_Btn", "#shopTab2"},
                                      {"rvButton", "#shopReward"},
                                      {"localShopView", "#shopView"},
                                      {"localShopButton", "#shopButton"},
                                      {"localCloseButton", "#shopClose"},
                                      {"coinBalanceLabel", "#shopBalance"},
                                      {"shopItems_1", Json::array({Item("ShopItemType1", 0, 0), Item("ShopItemType1", 1, 100),
                                                                   Item("ShopItemType1", 2, 250)})},
                                      {"shopItems_2", Json::array({Item("ShopItemType2", 0, 0), Item("ShopItemType2", 1, 50),
                                                                   Item("ShopItemType2", 2, 80)})}}})}});
  }
  // Returns a reference into the scene data, so changes made through it show up at the next Open
  // and not in a scene already running.
  Json& shopJson() { return SceneComponent(scene_, "Game/ShopManager", "ShopManager"); }

  // Opens the game scene with `p` stored and runs its first frame.
  void OpenWith(const PlayerGameProfile& p) {
    Store(p);
    Open();
    Frame();
  }
  // A profile on level 1 that owns and has selected item 0 in both tabs. On that level there is no
  // reward to take.
  static PlayerGameProfile Profile(int coins) {
    PlayerGameProfile p;
    p.coins = coins;
    p.currentLevelsCycleData = {"Intro", 0, {1, 2, 3}};
    return p;
  }

  ShopManager& shop() { return *gm().ShopManager(); }
  // The first frame must have run before this, because the open button starts hidden and is shown
  // during that frame.
  void OpenShop() {
    ASSERT_TRUE(shop().localShopButton->Tap());
    Frame();  // sweeps the cells of any earlier build
  }
  // Asks the shop anew on every call. Buying, selecting and switching tabs rebuild the cells, so a
  // raw pointer kept across a tap may point to a destroyed one.
  std::vector<ShopUiItem*> cells() { return shop().VisibleCells(); }
  Color Tint(size_t i) { return cells().at(i)->GetComponent<engine::UIImage>()->color; }
  std::string Price(size_t i) { return cells().at(i)->itemPrice->text; }
  // The extra frame clears away the cells that a rebuild has replaced, so the next look sees one
  // set.
  void TapCell(size_t i) {
    ASSERT_TRUE(cells().at(i)->button()->Tap());
    Frame();
  }
};

TEST_F(ShopTest, NewProfileShowsItemZeroSelectedAndTheOthersLockedWithTheirPrice) {
  Open();
  Frame();
  OpenShop();
  ASSERT_EQ(cells().size(), 3u);
  // An owned item shows no price. A locked one shows its price after a leading space, as in "
  // 100".
  EXPECT_EQ(Price(0), "");
  EXPECT_EQ(Tint(0), kActive);
  EXPECT_EQ(Price(1), " 100");
  EXPECT_EQ(Tint(1), kLocked);
  EXPECT_EQ(Price(2), " 250");
  EXPECT_TRUE(Object("Canvas/ShopView").activeSelf());
  EXPECT_FALSE(Object("Canvas/MainView").activeSelf());
}

// With a price of 100, a balance of exactly 100 buys nothing, and 101 buys the item and leaves 1.
TEST_F(ShopTest, ABalanceMustExceedThePrice) {
  struct Case {
    int coins;
    bool bought;
    int coinsAfter;
  };
  for (const Case c : {Case{100, false, 100}, Case{99, false, 99}, Case{101, true, 1}}) {
    SCOPED_TRACE("coins " + std::to_string(c.coins));
    // Each round stores its own profile and opens the scene again, so nothing bought in one case
    // carries into the next.
    OpenWith(Profile(c.coins));
    OpenShop();
    TapCell(1);  // price 100
    const PlayerGameProfile stored = *Stored();
    EXPECT_EQ(stored.coins, c.coinsAfter);
    // Ownership, selection, tint and balance are checked together, since a refused purchase must
    // leave all four untouched.
    EXPECT_EQ(stored.unlockedShopItemsType_1, (c.bought ? std::vector<int>{0, 1} : std::vector<int>{0}));
    EXPECT_EQ(stored.activeShopItemType_1_Index, c.bought ? 1 : 0);
    EXPECT_EQ(Tint(1), c.bought ? kActive : kLocked);
    EXPECT_EQ(Label(shop().coinBalanceLabel), std::to_string(c.coinsAfter));
  }
}

TEST_F(ShopTest, PurchaseSelectsTheItemAndRefreshesTheBestScoreAndBothCoinLabels) {
  PlayerGameProfile p = Profile(300);
  p.bestScore = 9;
  OpenWith(p);
  OpenShop();
  // The best score does not change in a purchase, so its label would look right without a refresh.
  // The planted text makes the refresh visible.
  mm().bestScoreLabel->text = "stale";
  mm().currencyLabel->text = "stale";

  // 300 coins less the price of 250 leaves 50, which the live profile, the saved one and both coin
  // labels must show.
  TapCell(2);  // 250

  EXPECT_EQ(gm().activeProfile.coins, 50);
  EXPECT_EQ(*Stored(), gm().activeProfile);
  EXPECT_EQ(gm().activeProfile.unlockedShopItemsType_1, (std::vector<int>{0, 2}));
  EXPECT_EQ(gm().activeProfile.activeShopItemType_1_Index, 2);
  // The shop keeps an unlocked flag on its own item list, which has to follow the profile.
  EXPECT_TRUE(shop().shopItems_1[2].isUnlocked);
  EXPECT_EQ(Label(mm().bestScoreLabel), "BEST: 9");
  // The menu's coin label sits behind the shop, but is shown again on closing.
  EXPECT_EQ(Label(mm().currencyLabel), "50");
  EXPECT_EQ(Label(shop().coinBalanceLabel), "50");
  ASSERT_EQ(cells().size(), 3u);
  EXPECT_EQ(Tint(0), kUnlocked);  // the previous selection
  EXPECT_EQ(Tint(2), kActive);
  EXPECT_EQ(Price(2), "");
}

// Each row gives owned ids and a selected id, and the tint expected for each cell. Owned {0, 1}
// with 0 selected gives active, unlocked, locked.
TEST_F(ShopTest, StoredOwnershipAndSelectionMarkTheCellsOfEachTab) {
  struct Case {
    ShopItemType tab;
    std::vector<int> owned;
    int selected;
    std::vector<Color> tints;
  };
  const std::vector<Case> cases = {
      {ShopItemType::ShopItemType1, {0, 2}, 2, {kUnlocked, kLocked, kActive}},
      {ShopItemType::ShopItemType1, {0, 1, 2}, 1, {kUnlocked, kActive, kUnlocked}},
      {ShopItemType::ShopItemType2, {0, 1}, 0, {kActive, kUnlocked, kLocked}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("selected " + std::to_string(c.selected));
    PlayerGameProfile p = Profile(0);
    // Only the tab under test is filled in; the other keeps a new profile's values.
    const bool first = c.tab == ShopItemType::ShopItemType1;
    (first ? p.unlockedShopItemsType_1 : p.unlockedShopItemsType_2) = c.owned;
    (first ? p.activeShopItemType_1_Index : p.activeShopItemType_2_Index) = c.selected;
    // The tab shown first comes from the scene data, so it is set before the scene opens.
    shopJson()["activeShopItemType"] = first ? "ShopItemType1" : "ShopItemType2";
    OpenWith(p);
    OpenShop();
    ASSERT_EQ(cells().size(), c.tints.size());
    for (size_t i = 0; i < c.tints.size(); ++i) {
      EXPECT_EQ(Tint(i), c.tints[i]) << "cell " << i;
      // The price text is empty exactly when the item is owned, so the tint also tells whether a
      // price is due.
      EXPECT_EQ(Price(i).empty(), c.tints[i] != kLocked) << "cell " << i;
    }
  }
}

TEST_F(ShopTest, SelectingAnOwnedItemSavesItAndRebuilds) {
  PlayerGameProfile p = Profile(0);
  p.unlockedShopItemsType_1 = {0, 2};
  OpenWith(p);
  OpenShop();
  // A Ref turns empty once its object is destroyed, so it can be tested after the tap, where a raw
  // pointer would dangle.
  const engine::Ref<ShopUiItem> before = cells().at(2);

  TapCell(2);

  EXPECT_EQ(Stored()->activeShopItemType_1_Index, 2);
  // The item costs 250 and the balance is 0, so this also shows that choosing an owned item is not
  // charged.
  EXPECT_EQ(Stored()->coins, 0);
  EXPECT_FALSE(before);  // rebuilt, not repainted
  EXPECT_EQ(Tint(2), kActive);
  EXPECT_EQ(Tint(0), kUnlocked);
}

TEST_F(ShopTest, SwitchingTabsReplacesTheCellsAndKeepsTheOtherTabsSelection) {
  // 60 coins are enough for the 50 coin item of the second tab, which is bought further down.
  PlayerGameProfile p = Profile(60);
  p.unlockedShopItemsType_1 = {0, 1};
  p.activeShopItemType_1_Index = 1;
  OpenWith(p);
  OpenShop();
  const std::vector<ShopUiItem*> shown = cells();
  // Taken before the switch, so that each old cell can be shown to be gone afterwards.
  const std::vector<engine::Ref<ShopUiItem>> old(shown.begin(), shown.end());

  ASSERT_TRUE(shop().shopTab_2_Btn->Tap());
  Frame();

  for (const auto& c : old) EXPECT_FALSE(c);
  ASSERT_EQ(cells().size(), 3u);
  for (ShopUiItem* c : cells()) EXPECT_EQ(c->item().shopItemType, ShopItemType::ShopItemType2);
  EXPECT_EQ(Price(1), " 50");
  // The item is not owned yet, so this tap buys and selects it. The first tab's selection of item
  // 1 must survive that.
  TapCell(1);
  EXPECT_EQ(Stored()->activeShopItemType_2_Index, 1);
  EXPECT_EQ(Stored()->unlockedShopItemsType_2, (std::vector<int>{0, 1}));
  EXPECT_EQ(Stored()->activeShopItemType_1_Index, 1);

  ASSERT_TRUE(shop().shopTab_1_Btn->Tap());
  Frame();
  EXPECT_EQ(Tint(1), kActive);
}

TEST_F(ShopTest, OpeningTwiceLeavesOneSetOfCellsAndOneHandlerPerButton) {
  Open();
  Frame();
  OpenShop();
  ASSERT_TRUE(shop().localCloseButton->Tap());
  EXPECT_TRUE(Object("Canvas/MainView").activeSelf());
  // The second opening builds the cells again and wires the buttons again. Leftovers of the first
  // would show as 6 cells or as 2 listeners, and a doubled listener would run its action twice for
  // one tap.
  OpenShop();
  EXPECT_EQ(cells().size(), 3u);
  // Counts the children in the scene itself, so old cells that the shop no longer lists would be
  // caught too.
  EXPECT_EQ(shop().scrollArea->content->transform().childCount(), 3u);
  EXPECT_EQ(shop().shopTab_1_Btn->listenerCount(), 1u);
  EXPECT_EQ(shop().shopTab_2_Btn->listenerCount(), 1u);
  EXPECT_EQ(shop().rvButton->listenerCount(), 1u);
}

// The reward is taken on the level the player stands on; a win moves the
// level on and offers it again. Reopening the scene (a new attempt) does not.
TEST_F(ShopTest, TheRewardPaysOncePerWinAndSaysWhenItComesBack) {
  // Gives the reward button a child text, from which the wording of the offer is read below.
  SceneObject(scene_, "Canvas/ShopView/Reward")["children"] =
      Json::array({{{"name", "Label"}, {"components", Json::array({{{"type", "Text"}, {"text", "?"}}})}}});
  PlayerGameProfile p = Profile(10);
  p.currentLevel = 2;  // level 1 won
  OpenWith(p);
  OpenShop();
  // Stays valid while this scene is loaded. The loop below opens the scene again, so the pointer
  // must not be used there.
  const engine::Text* offer = shop().rvButton->gameObject().GetComponentInChildren<engine::Text>(true);
  ASSERT_NE(offer, nullptr);
  EXPECT_EQ(offer->text, "+150 COINS");
  ASSERT_TRUE(shop().rvButton->Tap());
  EXPECT_EQ(Stored()->coins, 160);
  EXPECT_EQ(Label(shop().coinBalanceLabel), "160");
  EXPECT_EQ(Label(mm().currencyLabel), "160");
  EXPECT_FALSE(shop().rvButton->Tap());  // greyed out
  EXPECT_EQ(offer->text, "WIN A LEVEL: +150");

  struct Case {
    const char* what;
    int level;
    bool pays;
  };
  for (const Case& c : {Case{"the same level again, a new attempt", 2, false}, Case{"after the next win", 3, true}}) {
    SCOPED_TRACE(c.what);
    // Starts from what was stored, so the claim made above carries over and the level is the one
    // thing that changes.
    PlayerGameProfile again = *Stored();
    again.currentLevel = c.level;
    OpenWith(again);
    OpenShop();
    EXPECT_EQ(shop().RewardAvailable(), c.pays);
    EXPECT_EQ(shop().rvButton->Tap(), c.pays);
    // On level 2 the reward was already taken, so the balance stays at 160. On level 3 it pays
    // again: 160 + 150 = 310.
    EXPECT_EQ(Stored()->coins, c.pays ? 310 : 160);
  }
}

// Each tap that changes the profile is one save: a purchase owns, pays and
// selects the item together.
TEST_F(ShopTest, EveryShopMomentSavesTheProfileOnce) {
  PlayerGameProfile p = Profile(300);
  p.currentLevel = 2;  // level 1 won: the reward is on offer
  OpenWith(p);
  OpenShop();
  // Coins and selection expected after each tap. The taps run in order on one scene: 300 - 100 =
  // 200, selecting is free, then 200 + 150 = 350.
  struct Moment {
    const char* what;
    std::function<void()> tap;
    int coins;
    int selected;
  };
  const std::vector<Moment> moments = {
      {"buy item 1", [&] { TapCell(1); }, 200, 1},
      {"select item 0", [&] { TapCell(0); }, 200, 0},
      {"take the reward", [&] { ASSERT_TRUE(shop().rvButton->Tap()); }, 350, 0},
  };
  for (const Moment& m : moments) {
    SCOPED_TRACE(m.what);
    // Cleared before each tap so that the count of 1 belongs to that tap alone.
    engine::Log::ClearCaptured();
    m.tap();
    EXPECT_EQ(ProfileSaves(), 1);
    EXPECT_EQ(Stored()->coins, m.coins);
    EXPECT_EQ(Stored()->activeShopItemType_1_Index, m.selected);
    EXPECT_EQ(*Stored(), gm().activeProfile);
  }
}

// A new player stands on level 1 with no win behind them, so the button refuses the tap and the
// balance stays as it was.
TEST_F(ShopTest, NothingIsWonOnTheFirstLevelSoThereIsNoRewardYet) {
  OpenWith(Profile(10));
  OpenShop();
  EXPECT_FALSE(shop().rvButton->Tap());
  EXPECT_EQ(gm().activeProfile.coins, 10);
}

TEST_F(ShopTest, TheRewardStopsAtTheLargestBalance) {
  // The reward of 150 would pass INT_MAX by 50, so the balance has to stop at INT_MAX.
  PlayerGameProfile p = Profile(INT_MAX - 100);
  // Level 2 means one level won, without which the reward would not be offered.
  p.currentLevel = 2;
  OpenWith(p);
  OpenShop();
  ASSERT_TRUE(shop().rvButton->Tap());
  EXPECT_EQ(Stored()->coins, INT_MAX) << "a wrapped balance would be saved negative";
}

// The first frame shows the open button and moves it from the shop view, where the scene data put
// it, to the main view.
TEST_F(ShopTest, FirstFrameWiresTheShopIntoTheMainMenu) {
  Open();
  Frame();
  const engine::GameObject& button = shop().localShopButton->gameObject();
  EXPECT_TRUE(button.activeSelf());
  EXPECT_EQ(button.transform().parent(), &Object("Canvas/MainView").transform());
  // The canvas draws its children in order, so the shop view has to be the last of them to cover
  // the other views.
  const engine::Transform& canvas = Object("Canvas").transform();
  EXPECT_EQ(canvas.GetChild(canvas.childCount() - 1), &shop().localShopView->transform());
  // The menu manager has to know the shop view, or it would leave it showing when another view is
  // enabled.
  EXPECT_EQ(mm().shopView, shop().localShopView);
}

TEST_F(ShopTest, ADisabledShopLeavesTheMenuAlone) {
  shopJson()["isShopEnabled"] = false;
  // Points the menu at another object on purpose, so that a disabled shop overwriting the
  // reference would be noticed.
  menuManagerJson()["shopView"] = "#persistentView";
  Open();
  Frame();
  const engine::GameObject& button = shop().localShopButton->gameObject();
  EXPECT_FALSE(button.activeSelf());
  // The button is still where the scene data put it, which shows that the shop did not move it.
  EXPECT_EQ(button.transform().parent(), &Object("Canvas/ShopView").transform());
  EXPECT_EQ(mm().shopView.get(), &Object("Canvas/PersistentView"));
}

TEST_F(ShopTest, AStoredIdBeyondTheListStopsTheBuild) {
  PlayerGameProfile p = Profile(0);
  // The list has ids 0 to 2, so 7 has no item to unlock. The scene loads and runs its first frame
  // with such a profile; the exception comes from building the shop in Init.
  p.unlockedShopItemsType_1 = {0, 7};
  OpenWith(p);
  EXPECT_THROW(shop().Init(), std::out_of_range);
}

TEST_F(ShopTest, SceneDataOutsideTheLimitsIsRefusedAtLoad) {
  // One kind of bad shop data: patch changes the component's data, and message is a part of the
  // error text that must be reported.
  struct Case {
    const char* what;
    std::function<void(Json&)> patch;
    const char* message;
  };
  const std::vector<Case> cases = {
      {"id off its position", [](Json& s) { s["shopItems_1"][1]["itemId"] = 5; }, "shopItems_1[1] has itemId 5; set it to 1"},
      {"item in the other tab's list", [](Json& s) { s["shopItems_1"][2]["shopItemType"] = "ShopItemType2"; },
       "shopItems_1[2] is a ShopItemType2 item"},
      {"negative price", [](Json& s) { s["shopItems_2"][1]["price"] = -5; }, "set a price of 0 or more"},
      {"empty tab", [](Json& s) { s["shopItems_2"] = Json::array(); }, "shopItems_2 is empty"},
      {"no close button", [](Json& s) { s["localCloseButton"] = nullptr; }, "localCloseButton is not set"},
      {"no cell template", [](Json& s) { s["itemUi"] = nullptr; }, "itemUi is not set"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Each case works on good data with a single change. The copy is put back at the end of the
    // round, or later cases would meet the earlier faults as well.
    const Json saved = shopJson();
    c.patch(shopJson());
    try {
      Open();
      // Reached only when Open did not throw, which means the bad data was accepted.
      ADD_FAILURE() << "the scene loaded";
    } catch (const engine::SceneLoadError& e) {
      // The error has to name the component and the object's path as well as the problem, so that
      // a scene author can find the place.
      EXPECT_NE(std::string(e.what()).find("ShopManager on Game/ShopManager: "), std::string::npos) << e.what();
      EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << e.what();
    }
    shopJson() = saved;
  }
}

// The shipped game scene's shop, as the player meets it.
class ShippedShopTest : public GameSceneTest {
 protected:
  // Replaces the fixture's world with one that loads the real assets. The coins are written to the
  // live profile after the first frame, not stored beforehand.
  void OpenShipped(int coins) {
    world_ = std::make_unique<engine::World>(CROWDIG_ASSET_DIR);
    world_->LoadSceneList();
    world_->LoadSceneNow(kGameScene);
    Frame();
    EditProfile().coins = coins;
  }
  // The texts the player can read above the shop's own backdrop: shown, and
  // drawn after it (the canvas draws its tree depth first, in child order).
  std::vector<std::string> TextsDrawnOverTheShop() {
    std::vector<std::string> out;
    const engine::GameObject* view = gm().ShopManager()->localShopView.get();
    // Turns true at the shop view and stays true for the rest of the walk, so the shop's own texts
    // count, along with those of any object drawn later.
    bool past = false;
    // Held in a std::function so that the lambda can call itself for each child.
    std::function<void(const engine::GameObject&)> walk = [&](const engine::GameObject& go) {
      // Tested before the text is read, so a text on the shop view object itself would be
      // included.
      if (&go == view) past = true;
      const engine::Text* t = go.GetComponent<engine::Text>();
      // activeInHierarchy also rules out a text whose own object is on but which sits under a
      // hidden parent.
      if (past && t && go.activeInHierarchy() && !t->text.empty()) out.push_back(t->text);
      for (const engine::Transform* child : go.transform().children()) walk(child->gameObject());
    };
    walk(Object("Canvas"));
    return out;
  }
  // Returns whether the button took the tap, which lets the steps below assert on it.
  bool Tap(const std::string& path) { return Object(path).GetComponent<engine::Button>()->Tap(); }
};

TEST_F(ShippedShopTest, TheBalanceIsShownOverTheShopAndFollowsEveryPurchaseAndTheReward) {
  OpenShipped(345);
  EditProfile().currentLevel = 2;  // a level won: the reward is on offer
  ASSERT_TRUE(Tap("Canvas/MainView/ShopButton"));
  Frame();
  ASSERT_TRUE(gm().ShopManager()->IsOpen());
  // A step acts, reports whether its tap was taken, and gives the balance expected afterwards.
  struct Step {
    const char* what;
    std::function<bool()> act;
    int coins;
  };
  // The steps build on each other: 345 - 90 = 255, plus a reward of 20 is 275, which is too little
  // for 350, and 275 - 200 = 75. The refused purchase still counts as a taken tap, so its step
  // returns true and it is the unchanged balance that shows the refusal.
  const std::vector<Step> steps = {
      {"opened", [] { return true; }, 345},
      {"bought a 90 item", [&] { return gm().ShopManager()->VisibleCells().at(1)->button()->Tap(); }, 255},
      {"took the reward", [&] { return Tap("Canvas/ShopView/RewardButton"); }, 275},
      {"too poor for 350", [&] { return gm().ShopManager()->VisibleCells().at(3)->button()->Tap(); }, 275},
      {"bought a 200 item", [&] { return gm().ShopManager()->VisibleCells().at(2)->button()->Tap(); }, 75},
  };
  for (const Step& s : steps) {
    SCOPED_TRACE(s.what);
    ASSERT_TRUE(s.act());
    // Lets the cells rebuilt by a purchase settle before the texts are collected and before the
    // next step asks for a cell.
    Frame();
    ASSERT_EQ(gm().activeProfile.coins, s.coins);
    const std::vector<std::string> shown = TextsDrawnOverTheShop();
    // Looks for a text equal to the whole balance, so a longer text that merely contains the
    // number does not pass.
    EXPECT_TRUE(std::find(shown.begin(), shown.end(), std::to_string(s.coins)) != shown.end())
        << "no text above the shop reads " << s.coins;
  }
  // Back on the main menu its own label has kept up.
  ASSERT_TRUE(Tap("Canvas/ShopView/CloseButton"));
  Frame();
  // The label belongs to the menu and was covered by the shop, so its visibility is checked before
  // its text.
  EXPECT_TRUE(mm().currencyLabel->gameObject().activeInHierarchy());
  EXPECT_EQ(Label(mm().currencyLabel), "75");
}

}  // namespace
