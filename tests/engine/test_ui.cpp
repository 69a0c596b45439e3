// The UI model without a renderer: which button a tap reaches (HitTest),
// what a tap runs (listeners and scene-authored calls), and the on-screen
// joystick driven by touches.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "engine/FieldCodecs.h"
#include "engine/Input.h"
#include "engine/Joystick.h"
#include "engine/Log.h"
#include "engine/UI.h"
#include "engine/World.h"

namespace {

using engine::Button;
using engine::GameObject;
using engine::Vector2;

// Drives the UI model through its public calls: rectangles are computed, points hit-tested,
// buttons tapped and joystick frames ticked, all without drawing. Fixture helpers build canvases,
// views and buttons in one World, while the UiScene tests load theirs from JSON in a temporary
// folder. Input, Log and g_calls are shared by the whole process, so SetUp puts them in a known
// state before each fixture test. g_calls records scene-authored calls and code listeners in one
// list, which makes their relative order visible.
std::vector<std::string> g_calls;

class ClickProbe : public engine::Component {
 public:
  // Counts calls per component, whereas g_calls keeps the order across objects.
  int clicks = 0;
  void Bump() {
    ++clicks;
    // The object's name is part of the entry, so a call that reached the wrong target would be
    // noticed.
    g_calls.push_back(gameObject().name() + ".Bump");
  }
  // Publishing Bump under its name is what lets the text "ClickProbe.Bump" in an onClick entry
  // find it.
  static void Reflect(engine::Fields<ClickProbe>& f) { f.Field("clicks", &ClickProbe::clicks).Method("Bump", &ClickProbe::Bump); }
};
CROWDIG_REGISTER_AT_START(ClickProbe);

class UiModel : public ::testing::Test {
 protected:
  void SetUp() override {
    // The list outlives the fixture, so entries from an earlier test would otherwise spoil exact
    // comparisons.
    g_calls.clear();
    engine::Log::SetQuiet(true);
    // Tests read captured messages by index, which works only if the list starts empty.
    engine::Log::ClearCaptured();
    engine::Input::Reset();
    engine::Input::SetScreenSize(kSize);  // one canvas point per pixel
  }
  // Input is static and outlives the test; without the reset a touch, key or pad value could carry
  // over.
  void TearDown() override { engine::Input::Reset(); }

  GameObject* MakeCanvas(const std::string& name = "Canvas", int sortOrder = 0) {
    GameObject* go = world_.CreateObject(name);
    go->AddComponent<engine::Canvas>()->sortOrder = sortOrder;
    return go;
  }
  // A widget at an absolute place inside its parent's rectangle.
  GameObject* Widget(GameObject* parent, const std::string& name, engine::Rect r) {
    GameObject* go = world_.CreateObject(name, &parent->transform());
    auto* ui = go->AddComponent<engine::UIRect>();
    // Both anchors sit on the parent's bottom-left corner, so the offsets become plain corner
    // coordinates. {400, 800, 300, 200} gives offsets (400, 800) and (700, 1000).
    ui->anchorMin = ui->anchorMax = Vector2(0, 0);
    ui->offsetMin = Vector2(r.x, r.y);
    ui->offsetMax = Vector2(r.x + r.w, r.y + r.h);
    return go;
  }
  GameObject* View(GameObject* parent, const std::string& name) {
    GameObject* go = world_.CreateObject(name, &parent->transform());
    auto* ui = go->AddComponent<engine::UIRect>();
    // Anchors on opposite corners with zero offsets make the view fill its parent, so widgets
    // inside it keep the parent's coordinates.
    ui->anchorMin = Vector2(0, 0);
    ui->anchorMax = Vector2(1, 1);
    ui->offsetMin = ui->offsetMax = Vector2(0, 0);
    return go;
  }
  Button* MakeButton(GameObject* parent, const std::string& name, engine::Rect r, bool raycastImage = true) {
    GameObject* go = Widget(parent, name, r);
    // raycastImage decides what happens when the button cannot be tapped: with true the image
    // still stops the tap, with false the tap falls through.
    go->AddComponent<engine::UIImage>()->raycastTarget = raycastImage;
    return go->AddComponent<Button>();
  }
  // HitTest is given only a point and the screen size, not a world, so the fixture keeps a single
  // World alive.
  Button* Hit(Vector2 p) { return engine::HitTest(p, kSize); }

  static constexpr Vector2 kSize{1080, 1920};
  engine::World world_;
};

// ---------------------------------------------------------------- hit test

TEST_F(UiModel, WidgetRectsFollowAnchorsAndOffsetsFromTheBottomLeft) {
  GameObject* canvas = MakeCanvas();
  GameObject* top = world_.CreateObject("Top", &canvas->transform());
  auto* ui = top->AddComponent<engine::UIRect>();
  // Both anchors meet at the top centre, (540, 1920) on this screen. Adding the offsets gives x
  // 540-300 = 240 and y 1920-260 = 1660, with a size of 600 by 80.
  ui->anchorMin = ui->anchorMax = Vector2(0.5f, 1);
  ui->offsetMin = Vector2(-300, -260);
  ui->offsetMax = Vector2(300, -180);
  const engine::Rect r = ui->WorldRect(kSize);
  EXPECT_FLOAT_EQ(r.x, 240);
  EXPECT_FLOAT_EQ(r.y, 1660);
  EXPECT_FLOAT_EQ(r.w, 600);
  EXPECT_FLOAT_EQ(r.h, 80);
  // A child without a UIRect passes its parent's rectangle through.
  GameObject* plain = world_.CreateObject("Plain", &top->transform());
  // Plain adds nothing, so Leaf is measured from Top's corner: 240+10 = 250 and 1660+20 = 1680.
  GameObject* leaf = Widget(plain, "Leaf", {10, 20, 30, 40});
  const engine::Rect l = leaf->GetComponent<engine::UIRect>()->WorldRect(kSize);
  EXPECT_FLOAT_EQ(l.x, 250);
  EXPECT_FLOAT_EQ(l.y, 1680);
}

TEST_F(UiModel, HitTestPicksTheTopmostButtonWhereViewsOverlap) {
  GameObject* canvas = MakeCanvas();
  GameObject* back = View(canvas, "Back");
  GameObject* front = View(canvas, "Front");  // later sibling: drawn over Back
  // Under covers x 400..700 and y 800..1000; Over covers x 450..750 and y 850..1050. (500, 900)
  // lies in both, (410, 810) only in Under and (740, 1040) only in Over.
  Button* under = MakeButton(back, "Under", {400, 800, 300, 200});
  Button* over = MakeButton(front, "Over", {450, 850, 300, 200});
  EXPECT_EQ(Hit({500, 900}), over) << "where both overlap the later view wins";
  EXPECT_EQ(Hit({410, 810}), under) << "outside the front button the one below is reached";
  EXPECT_EQ(Hit({740, 1040}), over);
  EXPECT_EQ(Hit({100, 100}), nullptr);
  // A child button draws over its parent button.
  Button* child = MakeButton(&under->gameObject(), "Child", {0, 0, 50, 50});
  EXPECT_EQ(Hit({420, 820}), child);
  // Later siblings inside one view.
  Button* sibling = MakeButton(back, "Sibling", {400, 800, 300, 200});
  EXPECT_EQ(Hit({410, 810}), sibling);
  // Front still wins: view order counts before anything added later inside Back.
  EXPECT_EQ(Hit({500, 900}), over);
}

TEST_F(UiModel, HitTestSkipsHiddenViewsAndButtonsThatCannotBeTapped) {
  GameObject* canvas = MakeCanvas();
  GameObject* back = View(canvas, "Back");
  GameObject* front = View(canvas, "Front");
  Button* under = MakeButton(back, "Under", {400, 800, 300, 200});
  // Without a blocking image, each way of refusing the tap must expose Under, which has the same
  // rectangle.
  Button* over = MakeButton(front, "Over", {400, 800, 300, 200}, /*raycastImage=*/false);
  // Confirms that Over wins to begin with; otherwise the later hits on Under would prove nothing.
  ASSERT_EQ(Hit({500, 900}), over);

  front->SetActive(false);
  EXPECT_EQ(Hit({500, 900}), under) << "a hidden view takes no taps";
  // Each condition is undone before the next is tried, so only one reason at a time can make Over
  // miss the tap.
  front->SetActive(true);
  over->gameObject().SetActive(false);
  EXPECT_EQ(Hit({500, 900}), under) << "a hidden button takes no taps";
  over->gameObject().SetActive(true);

  over->interactable = false;
  EXPECT_EQ(Hit({500, 900}), under) << "a greyed button without a blocking image lets the tap through";
  over->interactable = true;
  over->SetEnabled(false);
  EXPECT_EQ(Hit({500, 900}), under) << "a disabled button component takes no taps";
  over->SetEnabled(true);
  EXPECT_EQ(Hit({500, 900}), over);

  // A greyed button whose image is a raycast target still blocks what is under it.
  over->interactable = false;
  // Only this flag differs from the earlier greyed case, and the answer changes from Under to
  // null: the tap is swallowed, not passed on.
  over->GetComponent<engine::UIImage>()->raycastTarget = true;
  EXPECT_EQ(Hit({500, 900}), nullptr);
}

TEST_F(UiModel, RaycastTargetImageBlocksButtonsUnderIt) {
  GameObject* canvas = MakeCanvas();
  Button* button = MakeButton(canvas, "Button", {0, 0, 500, 500});
  // Covers 100..300 on both axes within the button's 0..500, so (150, 150) tests the cover and
  // (400, 400) tests the bare button.
  GameObject* cover = Widget(canvas, "Cover", {100, 100, 200, 200});
  auto* image = cover->AddComponent<engine::UIImage>();
  image->raycastTarget = true;
  EXPECT_EQ(Hit({150, 150}), nullptr) << "the image is on top and blocks";
  EXPECT_EQ(Hit({400, 400}), button) << "outside the image the button is reached";
  image->raycastTarget = false;
  EXPECT_EQ(Hit({150, 150}), button) << "a plain image lets taps through";
  // Set back to true before the image is disabled, so that the disabling alone explains why the
  // tap gets through.
  image->raycastTarget = true;
  image->SetEnabled(false);
  EXPECT_EQ(Hit({150, 150}), button) << "a disabled image does not block";
  image->SetEnabled(true);
  cover->SetActive(false);
  EXPECT_EQ(Hit({150, 150}), button) << "a hidden image does not block";
  cover->SetActive(true);

  // A blocker in a higher canvas stops the search in lower canvases too.
  GameObject* overlay = MakeCanvas("Overlay", 5);
  // The panel fills the screen, so it also covers (400, 400), which Cover leaves free.
  GameObject* panel = View(overlay, "Panel");
  panel->AddComponent<engine::UIImage>()->raycastTarget = true;
  EXPECT_EQ(Hit({400, 400}), nullptr);
}

TEST_F(UiModel, HitTestFollowsCanvasSortOrder) {
  GameObject* high = MakeCanvas("High", 3);
  GameObject* low = MakeCanvas("Low", 0);
  Button* a = MakeButton(high, "A", {0, 0, 200, 200});
  Button* b = MakeButton(low, "B", {0, 0, 200, 200});
  EXPECT_EQ(Hit({100, 100}), a) << "the higher sortOrder is on top even when it comes first";
  // The new order must count at the very next hit test, with no Tick in between. -1 puts High
  // below Low's 0.
  high->GetComponent<engine::Canvas>()->sortOrder = -1;
  EXPECT_EQ(Hit({100, 100}), b);
}

// Canvases with the same sortOrder draw in scene order, the later on top
// (UiRenderer), so the later one must also take the tap.
TEST_F(UiModel, HitTestPrefersTheLaterCanvasOfEqualSortOrder) {
  GameObject* first = MakeCanvas("First", 0);
  GameObject* second = MakeCanvas("Second", 0);
  // Same rectangle and same sortOrder as B, so scene order alone decides.
  MakeButton(first, "A", {0, 0, 200, 200});
  Button* b = MakeButton(second, "B", {0, 0, 200, 200});
  EXPECT_EQ(Hit({100, 100}), b);
}

// The renderer does not draw a canvas whose component is disabled; its
// buttons must not take taps either.
TEST_F(UiModel, HitTestSkipsADisabledCanvas) {
  GameObject* below = MakeCanvas("Below", 0);
  GameObject* above = MakeCanvas("Above", 1);
  Button* a = MakeButton(below, "A", {0, 0, 200, 200});
  MakeButton(above, "B", {0, 0, 200, 200});
  // Only the component is switched off. The object and button B stay active, and sortOrder 1 would
  // otherwise put B on top.
  above->GetComponent<engine::Canvas>()->SetEnabled(false);
  EXPECT_EQ(Hit({100, 100}), a);
}

TEST_F(UiModel, ScrollViewClipsTapsToItsViewport) {
  GameObject* canvas = MakeCanvas();
  GameObject* viewport = Widget(canvas, "Scroll", {100, 100, 400, 400});
  auto* scroll = viewport->AddComponent<engine::ScrollRect>();
  // 1000 tall in a view of 400, starting at -600, so both top edges meet at canvas y 500 and the
  // bottom lies at -500. The children's canvas positions are counted from -500.
  GameObject* content = Widget(viewport, "Content", {0, -600, 400, 1000});  // taller than the view, hangs from the top
  scroll->content = content;
  Button* inside = MakeButton(content, "Inside", {0, 700, 400, 200});   // canvas y 200..400
  Button* outside = MakeButton(content, "Outside", {0, 100, 400, 200});  // canvas y -400..-200: below the view
  EXPECT_EQ(Hit({200, 300}), inside);
  EXPECT_EQ(Hit({200, -300}), nullptr) << "content outside the viewport is clipped";
  // Dragging up by 500 brings the lower cell into the view.
  scroll->Scroll({0, 500}, kSize);
  EXPECT_FLOAT_EQ(content->transform().localPosition().y, 500);
  EXPECT_EQ(Hit({200, 200}), outside);
  EXPECT_EQ(Hit({200, 450}), nullptr) << "the upper cell has moved out of the view";
  // The travel is content height minus view height, 1000-400 = 600. 500+5000 therefore stops at
  // 600, and the large move back stops at 0.
  scroll->Scroll({0, 5000}, kSize);
  EXPECT_FLOAT_EQ(content->transform().localPosition().y, 600) << "clamped to the content's extent";
  scroll->Scroll({0, -9000}, kSize);
  EXPECT_FLOAT_EQ(content->transform().localPosition().y, 0);
}

// ---------------------------------------------------------------- taps

TEST_F(UiModel, TapRefusesHiddenAndNonInteractableButtons) {
  GameObject* canvas = MakeCanvas();
  GameObject* view = View(canvas, "View");
  Button* b = MakeButton(view, "B", {0, 0, 100, 100});
  int taps = 0;
  b->AddListener([&] { ++taps; });
  // The return value says whether the tap was accepted; the counter shows that the listener really
  // ran.
  EXPECT_TRUE(b->Tap());
  EXPECT_EQ(taps, 1);
  b->interactable = false;
  EXPECT_FALSE(b->CanTap());
  EXPECT_FALSE(b->Tap());
  b->interactable = true;
  // The parent view is hidden, not the button itself, so CanTap has to take ancestors into
  // account.
  view->SetActive(false);
  EXPECT_FALSE(b->CanTap());
  EXPECT_FALSE(b->Tap());
  view->SetActive(true);
  b->SetEnabled(false);
  EXPECT_FALSE(b->Tap());
  // Enabled again before the path lookup below, which must succeed while the view is visible.
  b->SetEnabled(true);
  EXPECT_EQ(taps, 1) << "refused taps run nothing";

  EXPECT_TRUE(engine::TapButtonAtPath("Canvas/View/B"));
  EXPECT_EQ(taps, 2);
  // Empties the log so that the next two refusals are entries 0 and 1: first the unknown path,
  // then the hidden button.
  engine::Log::ClearCaptured();
  EXPECT_FALSE(engine::TapButtonAtPath("Canvas/View/Nope"));
  view->SetActive(false);
  // The path exists but its view is hidden, so it is refused with a different message from the
  // unknown path.
  EXPECT_FALSE(engine::TapButtonAtPath("Canvas/View/B"));
  EXPECT_EQ(taps, 2);
  // Asserted because both entries are indexed next.
  ASSERT_EQ(engine::Log::Captured().size(), 2u);
  EXPECT_NE(engine::Log::Captured()[0].text.find("Canvas/View/Nope"), std::string::npos);
  EXPECT_NE(engine::Log::Captured()[1].text.find("hidden or not interactable"), std::string::npos);
}

TEST_F(UiModel, ListenersCanBeAddedRemovedAndReplaced) {
  GameObject* canvas = MakeCanvas();
  Button* b = MakeButton(canvas, "B", {0, 0, 100, 100});
  std::vector<std::string> ran;
  const int first = b->AddListener([&] { ran.push_back("first"); });
  const int second = b->AddListener([&] { ran.push_back("second"); });
  // The ids must differ, because RemoveListener uses them to pick one listener out of the list.
  EXPECT_NE(first, second);
  EXPECT_EQ(b->listenerCount(), 2u);
  b->Tap();
  EXPECT_EQ(ran, (std::vector<std::string>{"first", "second"})) << "in the order they were added";

  ran.clear();
  b->RemoveListener(first);
  b->RemoveListener(12345);  // unknown ids are ignored
  EXPECT_EQ(b->listenerCount(), 1u);
  b->Tap();
  EXPECT_EQ(ran, (std::vector<std::string>{"second"}));

  // Replacing the handler: remove all, add the new one; repeated, it never stacks.
  for (int i = 0; i < 3; ++i) {
    b->RemoveAllListeners();
    b->AddListener([&] { ran.push_back("replacement"); });
  }
  // Cleared before the tap so that only its output is compared. After three rounds of replacing,
  // one entry means that one listener is left.
  ran.clear();
  b->Tap();
  EXPECT_EQ(ran, (std::vector<std::string>{"replacement"}));
  EXPECT_EQ(b->listenerCount(), 1u);

  // A listener that changes the list mid-tap affects the next tap only.
  b->RemoveAllListeners();
  ran.clear();
  // The first listener empties the list while the tap is running. "old second" must still run in
  // this tap and "new" must wait for the next, so a tap works through the listeners present when
  // it started.
  b->AddListener([&] {
    ran.push_back("rewire");
    b->RemoveAllListeners();
    b->AddListener([&] { ran.push_back("new"); });
  });
  b->AddListener([&] { ran.push_back("old second"); });
  b->Tap();
  EXPECT_EQ(ran, (std::vector<std::string>{"rewire", "old second"}));
  ran.clear();
  b->Tap();
  EXPECT_EQ(ran, (std::vector<std::string>{"new"}));
}

TEST_F(UiModel, PersistentCallsReachTheComponentMethodBeforeCodeListeners) {
  GameObject* canvas = MakeCanvas();
  Button* b = MakeButton(canvas, "B", {0, 0, 100, 100});
  GameObject* target = world_.CreateObject("Target");
  auto* probe = target->AddComponent<ClickProbe>();
  // An entry pairs a target object with "Component.Method", the same form that scene files use.
  b->onClick.push_back({target, "ClickProbe.Bump"});
  b->AddListener([] { g_calls.push_back("listener"); });
  EXPECT_TRUE(b->Tap());
  EXPECT_EQ(probe->clicks, 1);
  EXPECT_EQ(g_calls, (std::vector<std::string>{"Target.Bump", "listener"}));

  // Calls in onClick and listeners added from code are kept apart; only the latter are dropped, so
  // the probe is still reached.
  b->RemoveAllListeners();
  b->Tap();
  EXPECT_EQ(probe->clicks, 2) << "RemoveAllListeners keeps the scene's calls";

  // A method that does not exist is logged with the button and target paths; the rest still runs.
  engine::Log::ClearCaptured();
  // Put in front of the working entry, so the count reaches 3 only if the failed call does not
  // stop the ones after it.
  b->onClick.insert(b->onClick.begin(), {target, "ClickProbe.Nope"});
  b->Tap();
  EXPECT_EQ(probe->clicks, 3);
  ASSERT_FALSE(engine::Log::Captured().empty());
  const std::string& error = engine::Log::Captured()[0].text;
  EXPECT_NE(error.find("ClickProbe.Nope"), std::string::npos) << error;
  EXPECT_NE(error.find("Canvas/B"), std::string::npos) << error;
}

// Its own world (no fixture world alongside), loaded from a scene file.
TEST(UiScene, SceneAuthoredOnClickCallsTheNamedMethod) {
  // A plain TEST has no fixture SetUp, so it quiets the log itself.
  engine::Log::SetQuiet(true);
  constexpr Vector2 kSize{1080, 1920};
  // The process id in the folder name keeps test processes running at the same time out of each
  // other's files.
  const auto dir = std::filesystem::temp_directory_path() / ("crowdig_ui_" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir / "scenes");
  std::ofstream(dir / "scenes/ui.json") << R"({"objects": [
    {"name": "Probe", "id": "probe", "components": [{"type": "ClickProbe"}]},
    {"name": "Canvas", "components": [{"type": "Canvas"}], "children": [
      {"name": "Play", "components": [
        {"type": "UIRect", "anchorMin": [0, 0], "anchorMax": [0, 0], "offsetMin": [0, 0], "offsetMax": [200, 100]},
        {"type": "Image", "sprite": "rounded", "raycastTarget": true},
        {"type": "Button", "onClick": [{"target": "#probe", "method": "ClickProbe.Bump"},
                                       {"target": "#probe", "method": "ClickProbe.Bump"}]}]}]}]})";
  {
    // The inner scope ends the World's life before the folder it was given is deleted.
    engine::World w(dir.string());
    w.SetSceneList({"scenes/ui.json"});
    w.LoadSceneNow(0);
    // The button spans (0, 0) to (200, 100), so the point is its centre. A null result would make
    // the calls below invalid, hence the assertion after it.
    Button* play = engine::HitTest({100, 50}, kSize);
    ASSERT_NE(play, nullptr);
    EXPECT_EQ(play->gameObject().Path(), "Canvas/Play");
    EXPECT_TRUE(play->Tap());
    // The same call is listed twice and must run twice per tap: 2 after the first tap, 4 after the
    // tap by path.
    EXPECT_EQ(w.FindByPath("Probe")->GetComponent<ClickProbe>()->clicks, 2);
    EXPECT_TRUE(engine::TapButtonAtPath("Canvas/Play"));
    EXPECT_EQ(w.FindByPath("Probe")->GetComponent<ClickProbe>()->clicks, 4);
  }
  std::filesystem::remove_all(dir);
}

// A scene call that cannot reach a method is refused when the file is checked
// (validation and loading alike), naming the file, the button and the call.
TEST(UiScene, BrokenOnClickCallsAreRefusedAtLoad) {
  engine::Log::SetQuiet(true);
  const auto dir = std::filesystem::temp_directory_path() / ("crowdig_ui_calls_" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir / "scenes");
  std::filesystem::create_directories(dir / "templates");
  // A template whose own button is miswired, placed in the scene below.
  std::ofstream(dir / "templates/cell.json") << R"({"template": {"name": "Cell", "id": "cell", "components": [
    {"type": "ClickProbe"}, {"type": "Button", "onClick": [{"target": "#cell", "method": "ClickProbe.Nope"}]}]}})";
  // Each row supplies one onClick list and the message it must cause. The expected text may be
  // only the beginning of a report, as in the last row, which leaves out the list of methods.
  struct Case {
    const char* what;
    const char* calls;  // the Play button's onClick list
    const char* expected;
  } cases[] = {
      {"misspelled method", R"([{"target": "#probe", "method": "ClickProbe.Bmup"}])",
       "scenes/ui.json: Button on Canvas/Play: onClick entry 0: call \"ClickProbe.Bmup\": ClickProbe has no method \"Bmup\"; its methods are Bump"},
      {"unknown component", R"([{"target": "#probe", "method": "ClikProbe.Bump"}])",
       "scenes/ui.json: Button on Canvas/Play: onClick entry 0: call \"ClikProbe.Bump\": there is no component \"ClikProbe\"; on Probe it offers ClickProbe.Bump"},
      {"target without the component", R"([{"target": "#plain", "method": "ClickProbe.Bump"}])",
       "scenes/ui.json: Button on Canvas/Play: onClick entry 0: call \"ClickProbe.Bump\": Plain has no ClickProbe component"},
      {"no component in the name", R"([{"target": "#probe", "method": "Bump"}])",
       "scenes/ui.json: Button on Canvas/Play: onClick entry 0: method \"Bump\" should read \"Component.Method\""},
      {"unknown target", R"([{"target": "#ghost", "method": "ClickProbe.Bump"}])",
       "scenes/ui.json: object Canvas/Play: Button.onClick: entry 0: call \"ClickProbe.Bump\": member \"target\": no object with id \"#ghost\""},
      {"no target", R"([{"target": null, "method": "ClickProbe.Bump"}])",
       "scenes/ui.json: Button on Canvas/Play: onClick entry 0: call \"ClickProbe.Bump\" has no target"},
      {"a later entry", R"([{"target": "#probe", "method": "ClickProbe.Bump"}, {"target": "#probe", "method": "ClickProbe.bump"}])",
       "scenes/ui.json: Button on Canvas/Play: onClick entry 1: call \"ClickProbe.bump\": ClickProbe has no method \"bump\""},
  };
  // Stops right where the onClick value belongs. The loop adds a row's list and then closes the
  // component, Play, Canvas and the document.
  const std::string before = R"({"objects": [
    {"name": "Probe", "id": "probe", "components": [{"type": "ClickProbe"}]},
    {"name": "Plain", "id": "plain"},
    {"name": "Canvas", "components": [{"type": "Canvas"}], "children": [
      {"name": "Play", "components": [{"type": "Button", "onClick": )";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The temporary stream is closed at the end of the statement, so the file is complete before
    // the World reads it.
    std::ofstream(dir / "scenes/ui.json") << before << c.calls << "}]}]}]}";
    // A new World for each row is necessary: a World keeps a scene file as it first read it and
    // would not see the rewritten one.
    engine::World w(dir.string());
    w.SetSceneList({"scenes/ui.json"});
    std::string all;
    // All reports are joined, so the expected one may come at any position and others beside it do
    // no harm.
    for (const auto& e : w.ValidateScene(0)) all += e + "\n";
    EXPECT_NE(all.find(c.expected), std::string::npos) << all;
    EXPECT_THROW(w.LoadSceneNow(0), engine::SceneLoadError);
    // Only a single call is broken, yet none of the scene's objects may remain.
    EXPECT_TRUE(w.roots().empty());
  }
  // The template is checked as a file of its own; placed in a scene, it is refused there too.
  std::ofstream(dir / "scenes/ui.json") << R"({"objects": [{"name": "Placed", "template": "@templates/cell.json"}]})";
  engine::World w(dir.string());
  w.SetSceneList({"scenes/ui.json"});
  std::string all;
  for (const auto& e : w.ValidateScene(0)) all += e + "\n";
  // The report names the template's file and its own root, Cell, not the scene or the name Placed,
  // so it points to where the mistake is written.
  EXPECT_NE(all.find("templates/cell.json: Button on Cell: onClick entry 0: call \"ClickProbe.Nope\": ClickProbe has no method \"Nope\""),
            std::string::npos) << all;
  EXPECT_THROW(w.LoadSceneNow(0), engine::SceneLoadError);
  std::filesystem::remove_all(dir);
}

TEST_F(UiModel, SliderReportsItsFilledFraction) {
  // Stands alone without an object or canvas, as the fraction needs only the slider's own values.
  engine::Slider s;
  s.maxValue = 5;
  s.value = 2;
  // Value 2 on a range up to 5 gives 2/5 = 0.4, which puts the untouched minValue at 0. Values of
  // 9 and -1 lie outside the range and are held to 1 and 0.
  EXPECT_FLOAT_EQ(s.normalizedValue(), 0.4f);
  s.value = 9;
  EXPECT_FLOAT_EQ(s.normalizedValue(), 1);
  s.value = -1;
  EXPECT_FLOAT_EQ(s.normalizedValue(), 0);
  // The span is now 0, so a plain division has no usable result; the answer must be 0.
  s.maxValue = s.minValue;
  EXPECT_FLOAT_EQ(s.normalizedValue(), 0) << "an empty range reads as empty";
}

// ---------------------------------------------------------------- joystick

class JoystickTest : public UiModel {
 protected:
  void SetUp() override {
    // The base set-up has to come first: it resets Input and fixes the screen size before the
    // canvas and stick are used.
    UiModel::SetUp();
    canvas_ = MakeCanvas();
    GameObject* go = View(canvas_, "Joystick");
    stick_ = go->AddComponent<engine::Joystick>();
    // With radius 100 a drag of 1 point is worth 0.01, and returnSpeed 4 takes 0.4 off in a tenth
    // of a second. The expected values below follow from these two numbers.
    stick_->radius = 100;
    stick_->returnSpeed = 4;
  }
  // One frame with one touch of finger 0.
  void Frame(engine::TouchPhase phase, Vector2 at, float dt = 0.02f) {
    // The order mimics a real frame: open the input frame, deliver the touch, then tick so that
    // the joystick reads it in the same frame.
    engine::Input::BeginFrame();
    engine::Input::SetTouch(0, phase, at);
    world_.Tick(dt);
  }
  void Idle(float dt) {
    // Passes time without a new touch event, which lets the tests watch easing, overrides, keys
    // and the pad by themselves.
    engine::Input::BeginFrame();
    world_.Tick(dt);
  }
  GameObject* canvas_ = nullptr;
  engine::Joystick* stick_ = nullptr;
};

TEST_F(JoystickTest, DeflectionIsRelativeToTheRadiusAndTheKnobStaysOnTheCircle) {
  // The centre is wherever the finger lands, not a fixed place, so deflection is measured from
  // (500, 500).
  stick_->Press(1, {500, 500});
  EXPECT_TRUE(stick_->active());
  EXPECT_EQ(stick_->center(), Vector2(500, 500));
  stick_->Drag(1, {550, 500});
  EXPECT_FLOAT_EQ(stick_->Horizontal(), 0.5f);
  EXPECT_FLOAT_EQ(stick_->Vertical(), 0);
  // The offset (-30, 40) divided by the radius gives -0.3 and 0.4.
  stick_->Drag(1, {470, 540});
  EXPECT_FLOAT_EQ(stick_->Horizontal(), -0.3f);
  EXPECT_FLOAT_EQ(stick_->Vertical(), 0.4f);
  // Far outside: the knob is clamped to the circle and the value to [-1, 1].
  stick_->Drag(1, {1500, 500});
  EXPECT_FLOAT_EQ(stick_->Horizontal(), 1);
  EXPECT_EQ(stick_->knob(), Vector2(600, 500));
  // The offset (-800, -1200) is about 1442 long and is shortened to 100, giving roughly -0.55
  // across and -0.83 down. Clamping each axis separately would give -1 for both and lose the
  // direction, which the sum of squares would reveal.
  stick_->Drag(1, {-300, 500 - 1200});  // down-left, far: the diagonal keeps its direction
  const Vector2 d = stick_->knob() - stick_->center();
  EXPECT_NEAR(glm::length(d), 100, 1e-3f);
  EXPECT_GE(stick_->Horizontal(), -1);
  EXPECT_LT(stick_->Horizontal(), 0);
  EXPECT_NEAR(stick_->Horizontal() * stick_->Horizontal() + stick_->Vertical() * stick_->Vertical(), 1, 1e-5f);
  // Another finger does not take over, and its drags are ignored.
  stick_->Press(2, {100, 100});
  stick_->Drag(2, {100, 100});
  EXPECT_EQ(stick_->center(), Vector2(500, 500));
}

TEST_F(JoystickTest, TouchesDriveTheStickAndReleaseEasesBackAtReturnSpeed) {
  Frame(engine::TouchPhase::Began, {400, 600});
  ASSERT_TRUE(stick_->active());
  EXPECT_EQ(stick_->center(), Vector2(400, 600));
  Frame(engine::TouchPhase::Moved, {480, 600});
  EXPECT_FLOAT_EQ(stick_->Horizontal(), 0.8f);
  EXPECT_EQ(stick_->knob(), Vector2(480, 600));
  // The release frame already eases: 4 * 0.05 = 0.2 is taken from 0.8, leaving 0.6. The knob does
  // not ease but jumps back at once.
  Frame(engine::TouchPhase::Ended, {480, 600}, 0.05f);
  EXPECT_FALSE(stick_->active());
  EXPECT_NEAR(stick_->Horizontal(), 0.8f - 4 * 0.05f, 1e-5f) << "eases back at returnSpeed per second";
  EXPECT_EQ(stick_->knob(), stick_->center()) << "the knob snaps home";
  Idle(0.1f);
  EXPECT_NEAR(stick_->Horizontal(), 0.2f, 1e-5f);
  // 0.2 remains and this step is worth 0.4, so it must stop at 0 and not swing to the other side.
  Idle(0.1f);
  EXPECT_FLOAT_EQ(stick_->Horizontal(), 0) << "and stops at 0";
  Idle(0.1f);
  EXPECT_FLOAT_EQ(stick_->Horizontal(), 0);
}

TEST_F(JoystickTest, ScreenPixelsConvertToCanvasPoints) {
  // Replaces the size chosen in SetUp. Pixel (200, 300) becomes point (400, 600), and a drag of 25
  // pixels becomes 50 points, half the radius.
  engine::Input::SetScreenSize({540, 960});  // half the reference: 2 canvas points per pixel
  Frame(engine::TouchPhase::Began, {200, 300});
  ASSERT_TRUE(stick_->active());
  EXPECT_EQ(stick_->center(), Vector2(400, 600));
  Frame(engine::TouchPhase::Moved, {225, 300});
  EXPECT_FLOAT_EQ(stick_->Horizontal(), 0.5f);
}

TEST_F(JoystickTest, ATouchThatBeginsOnAButtonDoesNotGrabTheStick) {
  // Covers x 300..500 and y 500..700, so the touch at (400, 600) begins inside it.
  Button* button = MakeButton(canvas_, "Button", {300, 500, 200, 200});
  Frame(engine::TouchPhase::Began, {400, 600});
  EXPECT_FALSE(stick_->active()) << "the touch belongs to the button";
  Frame(engine::TouchPhase::Moved, {480, 600});
  EXPECT_FLOAT_EQ(stick_->Horizontal(), 0) << "dragging off the button does not move the stick";
  // Ends the refused touch, so the next Began is a new one and can be judged afresh.
  Frame(engine::TouchPhase::Ended, {480, 600});
  // A greyed button does not own touches (its image blocks nothing here).
  button->GetComponent<engine::UIImage>()->raycastTarget = false;
  button->interactable = false;
  Frame(engine::TouchPhase::Began, {400, 600});
  EXPECT_TRUE(stick_->active());
}

TEST_F(JoystickTest, TouchesAboveThePlayAreaAreIgnored) {
  // The limit lies at 0.5 * 1920 = 960, counted from the bottom. A touch at 1000 is refused and
  // one at 900 is taken.
  stick_->playAreaTop = 0.5f;
  Frame(engine::TouchPhase::Began, {500, 1000});  // above half of 1920
  EXPECT_FALSE(stick_->active());
  Frame(engine::TouchPhase::Ended, {500, 1000});
  Frame(engine::TouchPhase::Began, {500, 900});
  EXPECT_TRUE(stick_->active());
}

TEST_F(JoystickTest, OverrideHoldsItsValueUntilCleared) {
  stick_->SetOverride(0.7f);
  // One second in total, far longer than the 0.175 seconds that easing from 0.7 to 0 would take at
  // this speed.
  for (int i = 0; i < 10; ++i) Idle(0.1f);
  EXPECT_FLOAT_EQ(stick_->Horizontal(), 0.7f) << "no easing while overridden";
  stick_->SetOverride(-3);
  EXPECT_FLOAT_EQ(stick_->Horizontal(), -1) << "clamped to [-1, 1]";
  // Touches move the knob but not the value while overridden.
  Frame(engine::TouchPhase::Began, {400, 600});
  Frame(engine::TouchPhase::Moved, {450, 600});
  EXPECT_FLOAT_EQ(stick_->Horizontal(), -1);
  EXPECT_EQ(stick_->knob(), Vector2(450, 600));
  // The finger is lifted before the override is cleared, so only easing can change the value
  // afterwards.
  Frame(engine::TouchPhase::Ended, {450, 600});
  stick_->ClearOverride();
  // Starts from the clamped -1 and moves 4 * 0.1 = 0.4 towards 0, which gives -0.6.
  Idle(0.1f);
  EXPECT_NEAR(stick_->Horizontal(), -0.6f, 1e-5f) << "after clearing it eases back like a release";
}

// A gamepad steers like the arrow keys: the d-pad fully, the stick outside
// its dead zone, scaled so steering starts from 0 at the zone's edge.
TEST(GamepadInput, StickAndDpadBecomeOneSteeringValue) {
  // The dead zone is 0.2 wide on each side and the rest is stretched to the full range: 0.6
  // becomes (0.6-0.2)/(1-0.2) = 0.5. Its edge counts as rest, and values beyond 1 are held at 1.
  // One d-pad side overrides the stick; two together cancel out and leave the stick in charge.
  const struct {
    const char* what;
    float stick;
    bool left, right;
    float steer;
  } cases[] = {
      {"resting", 0, false, false, 0},
      {"inside the dead zone", 0.19f, false, false, 0},
      {"on the dead zone's edge", -0.2f, false, false, 0},
      {"halfway past the zone", 0.6f, false, false, 0.5f},
      {"full left", -1, false, false, -1},
      {"past the end (a loose axis)", 1.3f, false, false, 1},
      {"d-pad right over a stick held left", -0.8f, false, true, 1},
      {"d-pad left", 0, true, false, -1},
      {"both d-pad sides: the stick counts", 0.6f, true, true, 0.5f},
  };
  for (const auto& c : cases) {
    // Clears the previous row's pad state, so each row depends on its own values alone.
    engine::Input::Reset();
    engine::Input::SetPadStick(c.stick);
    engine::Input::SetPadDpad(c.left, c.right);
    EXPECT_NEAR(engine::Input::padHorizontal(), c.steer, 1e-6f) << c.what;
  }
  // There is no fixture TearDown here, so the last row's pad state has to be cleared by hand.
  engine::Input::Reset();
}

TEST_F(JoystickTest, AGamepadSteersWhileNoFingerOrKeyDoes) {
  engine::Input::SetPadStick(-1);
  // Reaches -1 in a single short frame, where a change at returnSpeed would have managed only
  // 0.08.
  Idle(0.02f);
  EXPECT_FLOAT_EQ(stick_->Horizontal(), -1) << "the stick steers at once, no easing in";
  engine::Input::SetKey(engine::Key::Right, true);
  Idle(0.02f);
  EXPECT_FLOAT_EQ(stick_->Horizontal(), 1) << "a held key wins over the pad";
  // Released before the touch begins, so the next check sets the finger against the pad alone.
  engine::Input::SetKey(engine::Key::Right, false);
  Frame(engine::TouchPhase::Began, {400, 600});
  // 30 points over a radius of 100 give 0.3, although the pad is still held at -1.
  Frame(engine::TouchPhase::Moved, {430, 600});
  EXPECT_FLOAT_EQ(stick_->Horizontal(), 0.3f) << "a finger on the screen wins over the pad";
  // In the very frame of the release the pad takes over; easing from 0.3 would have given 0.22
  // instead of -1.
  Frame(engine::TouchPhase::Ended, {430, 600});
  EXPECT_FLOAT_EQ(stick_->Horizontal(), -1) << "and the pad steers again once it lets go";
  // 0.1 lies inside the 0.2 dead zone and counts as no input, so the value eases from -1 by 4 *
  // 0.1 and does not jump to 0.
  engine::Input::SetPadStick(0.1f);
  Idle(0.1f);
  EXPECT_NEAR(stick_->Horizontal(), -0.6f, 1e-5f) << "a stick let go into its dead zone eases back like a release";
}

}  // namespace
