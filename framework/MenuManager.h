#pragma once
// The game scene's views (one shown at a time, plus a persistent one) and the
// labels that show level, score, best score and coins. Every number is read
// from the game manager at call time.
#include <string>
#include <vector>

#include "engine/Component.h"
#include "engine/GameObject.h"
#include "engine/Object.h"
#include "engine/Reflect.h"
#include "engine/UI.h"

namespace Framework {

class GameManager;

class MenuManager : public engine::Component {
 public:
  engine::Ref<engine::GameObject> mainView;
  engine::Ref<engine::GameObject> gameView;
  engine::Ref<engine::GameObject> winView;
  engine::Ref<engine::GameObject> failView;
  engine::Ref<engine::GameObject> persistentView;  // never hidden by EnableView
  engine::Ref<engine::GameObject> settingsView;
  engine::Ref<engine::GameObject> shopView;  // empty without a shop
  engine::Ref<engine::Text> currencyLabel;
  engine::Ref<engine::Text> currentLevelProgLabel;
  engine::Ref<engine::Text> nextLevelProgLabel;
  engine::Ref<engine::Text> currentLevelLabel;
  engine::Ref<engine::Text> bestScoreLabel;
  engine::Ref<engine::Text> currentScoreLabel;
  engine::Ref<engine::Slider> levelProgressLabel;
  engine::Ref<engine::Text> failScoreLabel;
  engine::Ref<engine::Text> levelRewardLabel;
  engine::Ref<engine::Text> rewardCalculationLabel;
  // The main menu's "LEVEL n": the level Play starts (may be empty).
  engine::Ref<engine::Text> playLevelLabel;
  // One line shown while saving is in trouble (a full disk, a read-only or
  // locked store); empty: the trouble is only logged.
  engine::Ref<engine::Text> saveNoticeLabel;
  engine::Ref<engine::GameObject> quitView;  // "quit?" panel over the main menu; empty: the back key never quits
  // Cheats for testing (score, bonus, coins): shown only when the game was
  // started with debug controls on.
  std::vector<engine::Ref<engine::GameObject>> debugControls;
  // Where every number shown comes from; the game manager hands itself in
  // when the scene leaves it unset.
  engine::Ref<GameManager> gameManager;

  static void Reflect(engine::Fields<MenuManager>& f);

  // Whether scenes opened from now on show their debug controls; the app
  // sets it from its command line before the first scene loads.
  static void SetDebugControls(bool on) { debugControlsOn_ = on; }
  static bool DebugControls() { return debugControlsOn_; }

  void Awake() override;
  // The back key (Escape): pause or resume a level, close the panel on top,
  // ask before quitting from the main menu.
  void Update() override;

  // Hides every switchable view, then shows `view` (any object, even one
  // outside the list). Showing anything but the settings panel lets a game
  // paused by that panel run again.
  void EnableView(const engine::Ref<engine::GameObject>& view);
  // For scene buttons, which can only call parameterless operations.
  void ShowMainView() { EnableView(mainView); }
  void ShowGameView() { EnableView(gameView); }
  // Opens the settings panel over whatever view is showing and pauses the
  // game until it closes.
  void ShowSettingsView();
  // Closes the settings panel back to the view that opened it, unpaused.
  void ResumeFromSettings();
  // From the settings panel to the main menu. A level in progress is given
  // up: the scene reloads, as Retry does, so the menu's Play starts it anew.
  void LeaveSettingsToMainMenu();
  void AskQuit();
  void CancelQuit();
  // Ends the app after this frame (the window closes, a headless run stops).
  void Quit();

  void UpdateLevelStartLabels();
  void UpdateInGameLabels();
  void UpdateLevelFailLabels();
  void UpdateLevelWinLabels();
  void UpdateInGameCurrencyLabel();
  void UpdateMainMenuLabels();
  // The win screen's bonus sum ("12 x 3.5") and the level's coins with the
  // bonus, from the game manager's levelReward.
  void UpdateLevelRewardLabels();
  // A multiplier as the win screen prints it: no trailing zeros (3.5, 4, 0).
  static std::string FormatMultiplier(float m);

 private:
  static bool Shown(const engine::Ref<engine::GameObject>& view) { return view && view->activeSelf(); }

  void ShowSaveNotice();

  static inline bool debugControlsOn_ = false;
  const char* shownSaveNotice_ = nullptr;
  engine::Ref<engine::GameObject> settingsOpener_;  // the view under the settings panel
};

}  // namespace Framework
