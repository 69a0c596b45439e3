#include "framework/MenuManager.h"

#include <sstream>
#include <string>

#include "engine/FieldCodecs.h"
#include "engine/Input.h"
#include "engine/World.h"
#include "framework/DataManager.h"
#include "framework/GameManager.h"

namespace Framework {

void MenuManager::Reflect(engine::Fields<MenuManager>& f) {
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
      .Field("playLevelLabel", &M::playLevelLabel)
      .Field("saveNoticeLabel", &M::saveNoticeLabel)
      .Field("quitView", &M::quitView)
      .Field("debugControls", &M::debugControls)
      .Field("gameManager", &M::gameManager)
      .Method("ShowMainView", &M::ShowMainView)
      .Method("ShowSettingsView", &M::ShowSettingsView)
      .Method("ShowGameView", &M::ShowGameView)
      .Method("ResumeFromSettings", &M::ResumeFromSettings)
      .Method("LeaveSettingsToMainMenu", &M::LeaveSettingsToMainMenu)
      .Method("AskQuit", &M::AskQuit)
      .Method("CancelQuit", &M::CancelQuit)
      .Method("Quit", &M::Quit)
      .Method("UpdateInGameCurrencyLabel", &M::UpdateInGameCurrencyLabel)
      .Method("UpdateMainMenuLabels", &M::UpdateMainMenuLabels);
}

namespace {
void Hide(const engine::Ref<engine::GameObject>& view) {
  if (view) view->SetActive(false);
}
void Write(const engine::Ref<engine::Text>& label, std::string text) {
  if (label) label->SetText(std::move(text));
}
}  // namespace

void MenuManager::Awake() {
  for (const engine::Ref<engine::GameObject>& control : debugControls)
    if (control) control->SetActive(debugControlsOn_);
}

void MenuManager::Update() {
  ShowSaveNotice();
  if (!engine::Input::GetKeyDown(engine::Key::Escape)) return;
  // The topmost panel answers first.
  if (Shown(quitView)) return CancelQuit();
  if (Shown(settingsView)) return ResumeFromSettings();
  if (Shown(gameView)) return ShowSettingsView();
  if (Shown(shopView)) {
    // As the shop's own close button does.
    GameManager* gm = gameManager.get();
    if (gm && gm->ShopManager() && gm->ShopManager()->localCloseButton) gm->ShopManager()->localCloseButton->Tap();
    return;
  }
  if (Shown(mainView)) return AskQuit();
  // The win and fail views wait for their own buttons.
}

void MenuManager::ShowSaveNotice() {
  // Compared by pointer: the label is touched only when the notice changes.
  const char* notice = DataManager::SaveNotice();
  if (notice == shownSaveNotice_) return;
  shownSaveNotice_ = notice;
  if (!saveNoticeLabel) return;
  saveNoticeLabel->text = notice ? notice : "";
  saveNoticeLabel->gameObject().SetActive(notice != nullptr);
}

void MenuManager::EnableView(const engine::Ref<engine::GameObject>& view) {
  // Copy first: `view` may be one of the fields hidden below.
  const engine::Ref<engine::GameObject> shown = view;
  Hide(mainView);
  Hide(gameView);
  Hide(winView);
  Hide(failView);
  Hide(settingsView);
  Hide(shopView);
  Hide(quitView);
  if (shown) shown->SetActive(true);
  // Any other view closes the panel; a game frozen under it would never move again.
  if (shown != settingsView) {
    settingsOpener_ = nullptr;
    if (gameManager) gameManager->ResumeGame();
  }
}

void MenuManager::ShowSettingsView() {
  // Tapped again while open: keep the view that opened it.
  if (!Shown(settingsView)) {
    settingsOpener_ = nullptr;
    for (const engine::Ref<engine::GameObject>* v : {&gameView, &mainView, &winView, &failView, &shopView})
      if (Shown(*v)) {
        settingsOpener_ = *v;
        break;
      }
  }
  EnableView(settingsView);
  if (gameManager) gameManager->PauseGame();
}

void MenuManager::ResumeFromSettings() {
  // No opener (the panel was shown some other way): the main menu is always safe.
  EnableView(settingsOpener_ ? settingsOpener_ : mainView);
}

void MenuManager::LeaveSettingsToMainMenu() {
  GameManager* gm = gameManager.get();
  // Opened from the HUD, this scene instance has been played (even a booked
  // win still has its popup to come): only a fresh one shows a clean menu.
  const bool played = settingsOpener_ && settingsOpener_ == gameView;
  if (!played || !gm) return EnableView(mainView);
  gm->ResumeGame();
  gm->ReloadScene();
}

void MenuManager::AskQuit() {
  // Without a panel to ask with, the back key stays harmless.
  if (!quitView) return;
  quitView->SetActive(true);
}

void MenuManager::CancelQuit() { Hide(quitView); }

void MenuManager::Quit() { engine::World::Current().RequestQuit(); }

void MenuManager::UpdateLevelStartLabels() {
  const GameManager* gm = gameManager.get();
  // Labels only mean something inside the game scene.
  if (!gm || !gm->LevelManager()) return;
  const Framework::LevelManager& lm = *gm->LevelManager();
  Write(currentLevelLabel, "Level " + std::to_string(lm.currentLevel));
  Write(currentScoreLabel, "SCORE: " + std::to_string(gm->LevelScore()));
  if (levelProgressLabel) {
    levelProgressLabel->value = 0;
    if (lm.current) levelProgressLabel->maxValue = static_cast<float>(lm.current->targetScore);
  }
  Write(currentLevelProgLabel, std::to_string(lm.currentLevel));
  Write(nextLevelProgLabel, std::to_string(lm.currentLevel + 1));
}

void MenuManager::UpdateInGameLabels() {
  const GameManager* gm = gameManager.get();
  if (!gm || !gm->LevelManager()) return;
  const Framework::LevelManager& lm = *gm->LevelManager();
  Write(currentScoreLabel, "SCORE: " + std::to_string(gm->LevelScore()));
  Write(currentLevelProgLabel, std::to_string(lm.currentLevel));
  Write(nextLevelProgLabel, std::to_string(lm.currentLevel + 1));
  // The bar tracks this level alone: no bonus, no earlier wins.
  if (levelProgressLabel) levelProgressLabel->value = static_cast<float>(gm->levelScore);
}

void MenuManager::UpdateLevelFailLabels() {
  const GameManager* gm = gameManager.get();
  if (!gm) return;
  // Runs before the best score is updated, so this compares with the old best.
  const char* prefix = gm->levelScore > gm->bestScore ? "NEW BEST: " : "SCORE: ";
  Write(failScoreLabel, prefix + std::to_string(gm->LevelScore()));
}

void MenuManager::UpdateLevelWinLabels() {}

void MenuManager::UpdateInGameCurrencyLabel() {
  const GameManager* gm = gameManager.get();
  if (!gm) return;
  Write(currencyLabel, std::to_string(gm->activeProfile.coins));
}

void MenuManager::UpdateLevelRewardLabels() {
  const GameManager* gm = gameManager.get();
  if (!gm) return;
  const LevelReward& r = gm->levelReward();
  Write(rewardCalculationLabel, std::to_string(r.collected) + " x " + FormatMultiplier(r.multiplier));
  Write(levelRewardLabel, std::to_string(gm->EOLCoinsCollected));
}

std::string MenuManager::FormatMultiplier(float m) {
  std::ostringstream out;
  out << m;
  return out.str();
}

void MenuManager::UpdateMainMenuLabels() {
  const GameManager* gm = gameManager.get();
  if (!gm) return;
  Write(bestScoreLabel, "BEST: " + std::to_string(gm->bestScore));
  // The profile's level is the one StartGameAtCurrentLevel plays.
  Write(playLevelLabel, "LEVEL " + std::to_string(gm->activeProfile.currentLevel));
}

}  // namespace Framework
