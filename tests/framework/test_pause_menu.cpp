// The settings panel as a pause menu: it freezes the game behind it, hands
// back to the view that opened it, answers the back key, and shows the
// debug cheats only when asked to.
#include <gtest/gtest.h>

#include "GameSceneFixture.h"
#include "engine/Input.h"
#include "engine/Joystick.h"
#include "engine/UI.h"

using crowdig_test::GameSceneTest;
using Framework::GameState;
using Framework::PlayerGameProfile;

namespace {

// Steps shared by the pause tests. They work on the live scene, so OpenOnLevelThree has to run
// before any tap or key press.
class PauseMenuTest : public GameSceneTest {
 protected:
  // A saved profile on level 3, so a view that forgot its labels shows it.
  void OpenOnLevelThree() {
    PlayerGameProfile p;
    p.currentLevel = 3;
    p.currentLevelsCycleData = {"Intro", 0, {1, 2, 3}};
    Store(p);
    Open();
    Frame();
  }
  // A failed ASSERT returns from this helper alone; the calling test carries on after it.
  void Tap(const std::string& path) { ASSERT_TRUE(engine::TapButtonAtPath(path)) << path; }
  // Presses the key for one frame and then lets go. The release matters when a test presses twice:
  // without it the key would still be down and the second call would not be a new press.
  void PressEscape() {
    engine::Input::BeginFrame();
    engine::Input::SetKey(engine::Key::Escape, true);
    Frame();
    engine::Input::BeginFrame();
    engine::Input::SetKey(engine::Key::Escape, false);
  }
  bool Shown(const char* path) { return Object(path).activeSelf(); }
  engine::Joystick& Stick() { return *gm().joystick; }
  // Input state is static and outlives the scene, so it is cleared here to keep a held key from
  // reaching the next test.
  void TearDown() override {
    engine::Input::Reset();
    GameSceneTest::TearDown();
  }
};

// One way into the settings panel, with the view and the game state that resuming must give back.
struct OpenerCase {
  const char* name;
  bool startLevel;     // play first, then open from the HUD
  const char* opener;  // the button that opens the panel
  const char* openerView;
  GameState state;
};
void PrintTo(const OpenerCase& c, std::ostream* os) { *os << c.name; }

class PauseOpenerTest : public PauseMenuTest, public ::testing::WithParamInterface<OpenerCase> {};

TEST_P(PauseOpenerTest, SettingsFreezeTheGameAndResumeHandsBackTheOpener) {
  const OpenerCase& c = GetParam();
  OpenOnLevelThree();
  if (c.startLevel) gm().StartGameAtCurrentLevel();
  // The stick is held at 0.7 before the pause, so a reading of 0 behind the panel has to come from
  // the pause.
  Stick().SetOverride(0.7f);

  Tap(c.opener);
  // Taken after the tap, so the two seconds run next would show up as a difference if game time
  // were still moving.
  const double pausedAt = world_->time();
  RunFor(2);

  EXPECT_TRUE(Shown("Canvas/SettingsView"));
  EXPECT_TRUE(gm().IsPaused());
  EXPECT_EQ(world_->time(), pausedAt) << "game time ran on behind the panel";
  EXPECT_EQ(Stick().Horizontal(), 0.0f) << "the stick kept steering behind the panel";

  Tap("Canvas/SettingsView/ResumeButton");
  Frame();

  EXPECT_FALSE(gm().IsPaused());
  // One frame was run after resuming, so the clock must have moved by exactly one frame and not
  // caught up on the time spent paused.
  EXPECT_EQ(world_->time(), pausedAt + kFrame) << "game time did not run again";
  // Just the view that opened the panel may be showing; the other two of the three must be off.
  for (const char* other : {"Canvas/MainView", "Canvas/GameView", "Canvas/SettingsView"})
    EXPECT_EQ(Shown(other), std::string(other) == c.openerView) << other;
  EXPECT_EQ(gm().activeState, c.state);
  // The level under the panel is the saved one, wherever the panel came from.
  if (!c.startLevel) Tap("Canvas/MainView/PlayButton");
  // Both rows meet here in a running level: the HUD case never left it, and the main menu case has
  // just tapped Play.
  EXPECT_EQ(Label(mm().currentLevelLabel), "Level 3");
  EXPECT_EQ(gm().activeState, GameState::InGame);
}

INSTANTIATE_TEST_SUITE_P(
    Openers, PauseOpenerTest,
    ::testing::Values(OpenerCase{"HudDuringPlay", true, "Canvas/GameView/PauseButton", "Canvas/GameView", GameState::InGame},
                      OpenerCase{"MainMenu", false, "Canvas/MainView/SettingsButton", "Canvas/MainView", GameState::NotInGame}),
    [](const auto& info) { return info.param.name; });

TEST_F(PauseMenuTest, WinPopupWaitsForThePauseToEnd) {
  OpenOnLevelThree();
  gm().StartGameAtCurrentLevel();
  // The win leaves its popup pending on a delay. Five seconds behind the panel must not use that
  // delay up, and 3.25 seconds after resuming must be enough to bring the popup.
  gm().WinGameAtCurrentLevel();
  Tap("Canvas/GameView/PauseButton");
  RunFor(5);
  EXPECT_TRUE(Shown("Canvas/SettingsView")) << "the win popup took the panel away while paused";
  Tap("Canvas/SettingsView/ResumeButton");
  RunFor(3.25f);
  EXPECT_TRUE(Shown("Canvas/WinView"));
}

TEST_F(PauseMenuTest, MainMenuFromAPausedLevelStartsAFreshAttempt) {
  OpenOnLevelThree();
  gm().StartGameAtCurrentLevel();
  Tap("Canvas/GameView/PauseButton");
  Tap("Canvas/SettingsView/BackButton");
  // The state is read two frames after the tap, once the return to the main menu has gone through.
  Frame();
  Frame();
  // The pause had stopped time, so leaving the level without resuming has to set the scale back to
  // 1.
  EXPECT_EQ(world_->timeScale(), 1.0f) << "the next attempt started frozen";
  EXPECT_EQ(gm().activeState, GameState::NotInGame);
  EXPECT_TRUE(Shown("Canvas/MainView"));
  Tap("Canvas/MainView/PlayButton");
  EXPECT_EQ(Label(mm().currentLevelLabel), "Level 3");
}

TEST_F(PauseMenuTest, AViewShownFromElsewhereEndsThePause) {
  OpenOnLevelThree();
  gm().StartGameAtCurrentLevel();
  Tap("Canvas/GameView/PauseButton");
  // No resume button is involved: showing another view is itself enough to end the pause.
  mm().EnableView(mm().failView);
  EXPECT_FALSE(gm().IsPaused());
  EXPECT_EQ(world_->timeScale(), 1.0f);
}

// The back key, from each view, in turn.
TEST_F(PauseMenuTest, EscapeWalksBackThroughTheViews) {
  OpenOnLevelThree();
  // The rows run in order on one scene, and each starts from the view the row before left behind.
  // Adding or moving a row changes what the later ones press Escape on.
  const struct {
    bool startLevel;  // play before pressing
    const char* shown;
    const char* hidden;
    bool paused;
  } steps[] = {
      {false, "Canvas/QuitView", "Canvas/GameView", false},     // the main menu asks before quitting
      {false, "Canvas/MainView", "Canvas/QuitView", false},     // again: no
      {true, "Canvas/SettingsView", "Canvas/GameView", true},   // in a level: the pause panel
      {false, "Canvas/GameView", "Canvas/SettingsView", false}, // again: resume
  };
  for (const auto& s : steps) {
    // The third row starts from the main menu that the second press brought back, so it has to
    // enter a level first.
    if (s.startLevel) gm().StartGameAtCurrentLevel();
    PressEscape();
    EXPECT_TRUE(Shown(s.shown)) << s.shown;
    EXPECT_FALSE(Shown(s.hidden)) << s.shown;
    EXPECT_EQ(gm().IsPaused(), s.paused) << s.shown;
  }
  EXPECT_EQ(gm().activeState, GameState::InGame);
  // Opening the quit panel and backing out of it must not count as a request to quit.
  EXPECT_FALSE(world_->quitRequested());
}

TEST_F(PauseMenuTest, QuitPanelYesAsksTheAppToEnd) {
  OpenOnLevelThree();
  // From the main menu this opens the quit panel, which holds the button tapped next.
  PressEscape();
  Tap("Canvas/QuitView/YesButton");
  EXPECT_TRUE(world_->quitRequested());
}

class DebugControlsTest : public PauseMenuTest, public ::testing::WithParamInterface<bool> {
 protected:
  // The debug switch is static, so a run with it on would leak the cheats into later tests unless
  // it is turned off here.
  void TearDown() override {
    Framework::MenuManager::SetDebugControls(false);
    PauseMenuTest::TearDown();
  }
};

TEST_P(DebugControlsTest, CheatsShowOnlyWhenDebugIsOn) {
  // Set before the scene opens, so the settings panel is built and shown with the switch already
  // in place.
  Framework::MenuManager::SetDebugControls(GetParam());
  OpenOnLevelThree();
  Tap("Canvas/MainView/SettingsButton");
  EXPECT_EQ(Object("Canvas/SettingsView/AddCoinsButton").activeInHierarchy(), GetParam());
  // The tap reports false when the button is hidden, so the Off case also proves that the cheat
  // cannot be reached. The On case pays 1000 coins.
  EXPECT_EQ(engine::TapButtonAtPath("Canvas/SettingsView/AddCoinsButton"), GetParam());
  EXPECT_EQ(gm().activeProfile.coins, GetParam() ? 1000 : 0);
}

INSTANTIATE_TEST_SUITE_P(Debug, DebugControlsTest, ::testing::Bool(),
                         [](const auto& info) { return info.param ? "On" : "Off"; });

}  // namespace
