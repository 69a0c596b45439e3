/*
 * Checks how a level number becomes a theme index, how the manager clears and applies themes, and
 * that an unusable setup is reported. The first fixture builds a small world by hand and calls the
 * manager directly; the second edits the game scene's JSON, opens it and plays through levels. In
 * both, the themes are filled in before Init, ApplyTheme or Open runs. The manager's instance
 * pointer is static and so shared between tests.
 */
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "../framework/GameSceneFixture.h"
#include "engine/Log.h"
#include "engine/Random.h"
#include "engine/World.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/SceneCamera.h"
#include "presentation/EnvironmentManager.h"
#include "presentation/Rotate.h"

namespace {

// Rows give the cycle length and theme count first, while ThemeIndexForLevel takes the level
// first; all are ints, so a swap would still compile.
struct IndexCase {
  int cycleLength, themeCount, level, index;
};

// The first 5 * 4 levels divide evenly: level 16 is (16 - 1) / 5 = 3. After that the rows fit
// ((level - 1) % 19 - 1) / 5, with 19 = 5 * 4 - 1: level 26 gives 25 % 19 - 1 = 5 and so index 1,
// while level 39 gives 38 % 19 - 1 = -1 and ends at index 0.
TEST(EnvironmentThemeIndex, FollowsTheLevelNumberAndWrapsShiftedByOne) {
  const std::vector<IndexCase> cases = {
      // first pass: five levels per theme
      {5, 4, 1, 0}, {5, 4, 5, 0}, {5, 4, 6, 1}, {5, 4, 10, 1}, {5, 4, 11, 2}, {5, 4, 15, 2}, {5, 4, 16, 3},
      {5, 4, 20, 3},
      // later passes repeat every 19 levels, one level late
      {5, 4, 21, 0}, {5, 4, 26, 1}, {5, 4, 36, 3}, {5, 4, 38, 3}, {5, 4, 39, 0}, {5, 4, 40, 0},
      // one theme: always the first, even where the wrap gives k = -1
      {5, 1, 1, 0}, {5, 1, 5, 0}, {5, 1, 6, 0}, {5, 1, 9, 0}, {5, 1, 100, 0},
      // one level per theme: k = -1 divides to -1 and is clamped to 0, and the
      // wrap (period 2) never reaches the later themes again
      {1, 3, 1, 0}, {1, 3, 3, 2}, {1, 3, 4, 0}, {1, 3, 5, 0}, {1, 3, 6, 0}, {1, 3, 7, 0},
  };
  for (const IndexCase& c : cases)
    EXPECT_EQ(EnvironmentManager::ThemeIndexForLevel(c.level, c.cycleLength, c.themeCount), c.index)
        << "L=" << c.cycleLength << " T=" << c.themeCount << " level " << c.level;
}

class EnvironmentManagerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    engine::Log::SetQuiet(true);
    managerObject_ = world_.CreateObject("Environment");
    // Not "C" + string: gcc 12 at -O3 reads that as an overlapping copy (-Wrestrict).
    for (int i = 0; i < 5; ++i) world_.CreateObject(std::string("C").append(std::to_string(i)), &managerObject_->transform());
    container_ = world_.CreateObject("Container");
    manager_ = managerObject_->AddComponent<EnvironmentManager>();
    manager_->applyOnLevelChange = false;
  }
  // Only adds: a count below the present one changes nothing. A negative n would become a huge
  // target in the cast.
  void SetContainerChildren(int n) {
    while (container_->transform().childCount() < static_cast<size_t>(n))
      world_.CreateObject("K", &container_->transform());
  }
  // All themes share container_, so the container's child count is the same whichever theme is
  // current. Numbering restarts at theme0 on each call.
  void AddThemes(int n) {
    for (int i = 0; i < n; ++i) {
      EnvironmentTheme t;
      t.themeName = "theme" + std::to_string(i);
      t.themeContainer = container_;
      manager_->themes.push_back(t);
    }
  }
  std::string ManagerChildren() const {
    std::string out;
    for (engine::Transform* t : managerObject_->transform().children()) out += t->gameObject().name() + " ";
    return out;
  }

  engine::World world_;
  engine::GameObject* managerObject_ = nullptr;
  engine::GameObject* container_ = nullptr;
  EnvironmentManager* manager_ = nullptr;
};

// Positions 1 to n - 1 of the manager's children go, where n is the container's child count: 4
// removes C1, C2 and C3, while 1 removes none.
TEST_F(EnvironmentManagerTest, ClearingCountsTheContainerAndRemovesFromTheManagerKeepingTheFirst) {
  struct Case {
    int containerChildren;
    std::string left;
  };
  for (const Case& c : std::vector<Case>{{1, "C0 C1 C2 C3 C4 "}, {4, "C0 C4 "}}) {
    // Adds a new manager and container to the same world for each row. The earlier ones stay in
    // it, but the member pointers no longer refer to them.
    SetUp();
    AddThemes(2);
    SetContainerChildren(c.containerChildren);
    manager_->Init();  // no game manager: level 1
    world_.Tick(0.02f);
    EXPECT_EQ(ManagerChildren(), c.left) << c.containerChildren << " container children";
  }
}

// SetTheme(2) moves only the index: currentTheme stays theme0 from Init. With two container
// children C1 alone goes, even though Init and SetTheme(-1) both run before the tick.
TEST_F(EnvironmentManagerTest, SetThemeStoresAnyIndexButMinusOneStillClearsAndKeepsCurrentTheme) {
  AddThemes(3);
  SetContainerChildren(2);
  manager_->Init();
  ASSERT_EQ(manager_->currentTheme.themeName, "theme0");
  manager_->SetTheme(-1);
  world_.Tick(0.02f);
  EXPECT_EQ(manager_->themeIndex, 0);
  EXPECT_EQ(ManagerChildren(), "C0 C2 C3 C4 ");
  manager_->SetTheme(2);
  EXPECT_EQ(manager_->themeIndex, 2);
  EXPECT_EQ(manager_->currentTheme.themeName, "theme0");
}

TEST_F(EnvironmentManagerTest, RandomThemeDrawsEveryIndexAndNeverPastTheList) {
  AddThemes(3);
  // The fixed seed makes the draws repeat from run to run. With 300 even draws from three themes,
  // missing one is practically impossible, so the size check below does not depend on luck.
  engine::Random::InitState(7);
  std::set<int> seen;
  for (int i = 0; i < 300; ++i) {
    manager_->SetRandomTheme();
    ASSERT_GE(manager_->themeIndex, 0);
    ASSERT_LE(manager_->themeIndex, 2);
    seen.insert(manager_->themeIndex);
  }
  EXPECT_EQ(seen.size(), 3u);
  EXPECT_TRUE(manager_->currentTheme.themeName.empty());  // nothing chosen, nothing cleared
  EXPECT_EQ(managerObject_->transform().childCount(), 5u);
}

TEST_F(EnvironmentManagerTest, ApplyingCopiesTheSceneryAndSetsSkyAndFog) {
  engine::GameObject* cam = world_.CreateObject("Camera");
  auto* camera = cam->AddComponent<engine::SceneCamera>();
  auto* sun = world_.CreateObject("Sun")->AddComponent<engine::DirectionalLight>();
  AddThemes(2);
  // Taken after AddThemes has finished, since a later push_back could reallocate the vector and
  // leave the reference dangling.
  EnvironmentTheme& candy = manager_->themes[1];
  candy.themeContainer = managerObject_;
  candy.environmentTemplate = world_.LoadTemplate("templates/theme_candy.json");
  candy.skyBoxColor = engine::Color(1, 0.8f, 0.9f, 1);
  candy.fogColor = engine::Color(0.9f, 0.7f, 0.8f, 1);
  candy.fogStartDistance = 12;
  candy.fogEndDistance = 34;
  manager_->ApplyTheme(1);
  ASSERT_EQ(managerObject_->transform().childCount(), 6u);
  engine::GameObject& scenery = managerObject_->transform().GetChild(5)->gameObject();
  EXPECT_EQ(scenery.name(), "CandyScenery");
  EXPECT_FALSE(scenery.GetComponentsInChildren<engine::MeshRenderer>().empty());
  EXPECT_FALSE(scenery.GetComponentsInChildren<Rotate>().empty());  // the lollipops spin
  EXPECT_EQ(camera->backgroundColor.g, 0.8f);
  EXPECT_EQ(sun->fogColor.b, 0.8f);
  EXPECT_EQ(sun->fogStart, 12);
  EXPECT_EQ(sun->fogEnd, 34);
  // Out of range applies nothing rather than stopping the frame.
  manager_->ApplyTheme(2);
  EXPECT_EQ(managerObject_->transform().childCount(), 6u);
}

// Each refused row breaks one limit and must yield exactly one message. For 1 and 1 the wrap
// length cycleLength * themes - 1 would be 0, leaving nothing to take a remainder by; a cycle of 2
// makes it 1.
TEST_F(EnvironmentManagerTest, SceneChecksRefuseTheLimitsTheIndexCannotWorkWith) {
  struct Case {
    int cycleLength, themes;
    bool withContainer;
    std::string problem;  // empty: accepted
  };
  const std::vector<Case> cases = {
      {5, 3, true, ""},
      {0, 3, true, "themeCycleLenght must be at least 1"},
      {5, 0, true, "themes is empty"},
      {1, 1, true, "with one theme, themeCycleLenght must be at least 2"},
      {5, 2, false, "themeContainer is not set"},
  };
  for (const Case& c : cases) {
    manager_->themes.clear();
    manager_->themeCycleLenght = c.cycleLength;
    AddThemes(c.themes);
    // Clears the second theme's container, so the check has to look past the first. A row without
    // a container therefore needs at least two themes.
    if (!c.withContainer) manager_->themes[1].themeContainer = nullptr;
    std::vector<std::string> problems;
    manager_->CollectSceneProblems(problems);
    if (c.problem.empty()) {
      // The text after << is evaluated only when the check fails, so front() is not called on an
      // empty list.
      EXPECT_TRUE(problems.empty()) << problems.front();
    } else {
      ASSERT_EQ(problems.size(), 1u) << c.problem;
      EXPECT_NE(problems[0].find(c.problem), std::string::npos) << problems[0];
      EXPECT_NE(problems[0].find("Environment"), std::string::npos) << problems[0];
    }
  }
}

TEST_F(EnvironmentManagerTest, InstanceFindsTheManagerAgainAfterItWasDestroyed) {
  // Drops any pointer left by an earlier test, so that Instance has to find the manager itself.
  EnvironmentManager::_Instance = nullptr;
  EXPECT_EQ(EnvironmentManager::Instance(), manager_);
  engine::Destroy(managerObject_);
  world_.Tick(0.02f);
  auto* second = world_.CreateObject("Other")->AddComponent<EnvironmentManager>();
  EXPECT_EQ(EnvironmentManager::Instance(), second);
}

}  // namespace

// ---- in the game scene: the theme follows the level that is shown ----

namespace {

class EnvironmentSceneTest : public crowdig_test::GameSceneTest {
 protected:
  void SetUp() override {
    GameSceneTest::SetUp();
    SetLevels({10, 10, 10, 10, 10});
    // Gives each level the four parts that are checked later, all black, so that red or blue found
    // on them was not there from the start.
    for (engine::Json& level : crowdig_test::SceneObject(scene_, "Game/Levels")["children"])
      for (const char* part : {"Ground", "Track", "RailLeft", "RailRight"})
        level["children"].push_back(
            {{"name", part},
             {"components", engine::Json::array({{{"type", "MeshRenderer"}, {"primitive", "cube"}, {"color", "#000000"}}})}});
    auto theme = [](const char* name, const char* ground, const char* sky) {
      return engine::Json{{"themeName", name},         {"themeContainer", "#environment"},
                          {"groundColor", ground},     {"trackColor", ground},
                          {"railColor", ground},       {"skyBoxColor", sky},
                          {"fogColor", sky},           {"fogStartDistance", 5},
                          {"fogEndDistance", 50}};
    };
    // The manager is its own theme container through the id, and its one child sits at position 0,
    // which clearing keeps. Two levels per theme make levels 1 and 2 red, 3 and 4 blue.
    scene_["objects"].push_back(
        {{"name", "Environment"},
         {"id", "environment"},
         {"components", engine::Json::array({{{"type", "EnvironmentManager"},
                                              {"themeCycleLenght", 2},
                                              {"themes", engine::Json::array({theme("red", "#FF0000", "#FF8080"),
                                                                              theme("blue", "#0000FF", "#8080FF")})}}})},
         {"children", engine::Json::array({{{"name", "Anchor"}}})}});
    scene_["objects"].push_back(
        {{"name", "Camera"}, {"components", engine::Json::array({{{"type", "SceneCamera"}}})}});
    scene_["objects"].push_back(
        {{"name", "Sun"}, {"components", engine::Json::array({{{"type", "DirectionalLight"}}})}});
  }
  // Looks in the level shown now, so it needs an opened scene. A missing part throws with its name
  // rather than ending in a null dereference.
  engine::Color Tint(const std::string& part) {
    engine::Transform* t = lm().current->transform().Find(part);
    if (!t) throw std::runtime_error("level has no " + part);
    return t->gameObject().GetComponent<engine::MeshRenderer>()->material()->color;
  }
};

TEST_F(EnvironmentSceneTest, ShownLevelAndSkyTakeTheThemeOfTheLevelNumber) {
  struct Step {
    int level;
    float groundRed, groundBlue, skyRed;
  };
  Open();
  Frame();
  Frame();
  // Rows must follow the level order from 1 without gaps, because WinAndReload at the end of each
  // step moves on to the next level.
  for (const Step& s : std::vector<Step>{{1, 1, 0, 1}, {2, 1, 0, 1}, {3, 0, 1, 0.5f}, {4, 0, 1, 0.5f}}) {
    ASSERT_EQ(lm().currentLevel, s.level);
    for (const char* part : {"Ground", "Track", "RailLeft", "RailRight"}) {
      EXPECT_EQ(Tint(part).r, s.groundRed) << part << " level " << s.level;
      EXPECT_EQ(Tint(part).b, s.groundBlue) << part << " level " << s.level;
    }
    // The blue theme's sky has a red channel of 128 / 255, about 0.502, hence the tolerance.
    EXPECT_NEAR(engine::FindObjectOfType<engine::SceneCamera>()->backgroundColor.r, s.skyRed, 0.01f);
    EXPECT_EQ(engine::FindObjectOfType<engine::DirectionalLight>()->fogEnd, 50);
    WinAndReload();
  }
}

TEST_F(EnvironmentSceneTest, AManagerWithoutThemesIsRefusedAtLoadNamingTheObject) {
  crowdig_test::SceneComponent(scene_, "Environment", "EnvironmentManager")["themes"] = engine::Json::array();
  try {
    Open();
    FAIL() << "scene loaded";
  } catch (const engine::SceneLoadError& e) {
    EXPECT_NE(std::string(e.what()).find("Environment"), std::string::npos) << e.what();
    EXPECT_NE(std::string(e.what()).find("themes is empty"), std::string::npos) << e.what();
  }
}

}  // namespace
