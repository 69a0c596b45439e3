#include "framework/MenuManager.h"

#include <string>

#include "framework/GameManager.h"

namespace Framework {

CROWDIG_REGISTER_COMPONENT_NS(Framework, MenuManager);

namespace {
void Hide(const engine::Ref<engine::GameObject>& view) {
  if (view) view->SetActive(false);
}
void Write(const engine::Ref<engine::Text>& label, std::string text) {
  if (label) label->SetText(std::move(text));
}
}  // namespace

void MenuManager::EnableView(const engine::Ref<engine::GameObject>& view) {
  // Copy first: `view` may be one of the fields hidden below.
  const engine::Ref<engine::GameObject> shown = view;
  Hide(mainView);
  Hide(gameView);
  Hide(winView);
  Hide(failView);
  Hide(settingsView);
  Hide(shopView);
  if (shown) shown->SetActive(true);
}

void MenuManager::UpdateLevelStartLabels() {
  GameManager* gm = GameManager::Instance();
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
  GameManager* gm = GameManager::Instance();
  if (!gm || !gm->LevelManager()) return;
  const Framework::LevelManager& lm = *gm->LevelManager();
  Write(currentScoreLabel, "SCORE: " + std::to_string(gm->LevelScore()));
  Write(currentLevelProgLabel, std::to_string(lm.currentLevel));
  Write(nextLevelProgLabel, std::to_string(lm.currentLevel + 1));
  // The bar tracks this level alone: no bonus, no earlier wins.
  if (levelProgressLabel) levelProgressLabel->value = static_cast<float>(gm->levelScore);
}

void MenuManager::UpdateLevelFailLabels() {
  GameManager* gm = GameManager::Instance();
  if (!gm) return;
  // Runs before the best score is updated, so this compares with the old best.
  const char* prefix = gm->levelScore > gm->bestScore ? "NEW BEST: " : "SCORE: ";
  Write(failScoreLabel, prefix + std::to_string(gm->LevelScore()));
}

void MenuManager::UpdateLevelWinLabels() {}

void MenuManager::UpdateInGameCurrencyLabel() {
  GameManager* gm = GameManager::Instance();
  if (!gm) return;
  Write(currencyLabel, std::to_string(gm->activeProfile.coins));
}

void MenuManager::UpdateMainMenuLabels() {
  GameManager* gm = GameManager::Instance();
  if (!gm) return;
  Write(bestScoreLabel, "BEST: " + std::to_string(gm->bestScore));
}

}  // namespace Framework
