#pragma once
// The game scene's views (one shown at a time, plus a persistent one) and the
// labels that show level, score, best score and coins. Every number is read
// from the game manager at call time.
#include "engine/Component.h"
#include "engine/GameObject.h"
#include "engine/Object.h"
#include "engine/Reflect.h"
#include "engine/UI.h"

namespace Framework {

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

  static void Reflect(engine::Fields<MenuManager>& f) {
    using M = MenuManager;
    f.Field("mainView", &M::mainView)
        .Field("gameView", &M::gameView)
        .Field("winView", &M::winView)
        .Field("failView", &M::failView)
        .Field("persistentView", &M::persistentView)
        .Field("settingsView", &M::settingsView)
        .Field("shopView", &M::shopView)
        .Field("currencyLabel", &M::currencyLabel)
        .Field("currentLevelProgLabel", &M::currentLevelProgLabel)
        .Field("nextLevelProgLabel", &M::nextLevelProgLabel)
        .Field("currentLevelLabel", &M::currentLevelLabel)
        .Field("bestScoreLabel", &M::bestScoreLabel)
        .Field("currentScoreLabel", &M::currentScoreLabel)
        .Field("levelProgressLabel", &M::levelProgressLabel)
        .Field("failScoreLabel", &M::failScoreLabel)
        .Field("levelRewardLabel", &M::levelRewardLabel)
        .Field("rewardCalculationLabel", &M::rewardCalculationLabel)
        .Method("ShowMainView", &M::ShowMainView)
        .Method("ShowSettingsView", &M::ShowSettingsView)
        .Method("ShowGameView", &M::ShowGameView)
        .Method("UpdateInGameCurrencyLabel", &M::UpdateInGameCurrencyLabel)
        .Method("UpdateMainMenuLabels", &M::UpdateMainMenuLabels);
  }

  // Hides every switchable view, then shows `view` (any object, even one
  // outside the list).
  void EnableView(const engine::Ref<engine::GameObject>& view);
  // For scene buttons, which can only call parameterless operations.
  void ShowMainView() { EnableView(mainView); }
  void ShowGameView() { EnableView(gameView); }
  void ShowSettingsView() { EnableView(settingsView); }

  void UpdateLevelStartLabels();
  void UpdateInGameLabels();
  void UpdateLevelFailLabels();
  void UpdateLevelWinLabels();
  void UpdateInGameCurrencyLabel();
  void UpdateMainMenuLabels();
};

}  // namespace Framework
