// Game manager, level manager and profile figures for the runner report.
#include "app/Runner.h"
#include "framework/GameManager.h"
#include "framework/LevelManager.h"

namespace app {

std::string GameStateName() {
  Framework::GameManager* gm = Framework::GameManager::Instance();
  if (!gm) return "";
  engine::WriteContext none;
  return engine::Codec<Framework::GameState>::Write(gm->activeState, none).get<std::string>();
}

void AddGameStateReport(engine::Json& report) {
  Framework::GameManager* gm = Framework::GameManager::Instance();
  if (!gm) {
    report["gameState"] = nullptr;
    return;
  }
  engine::WriteContext none;
  report["gameState"] = engine::Codec<Framework::GameState>::Write(gm->activeState, none);
  report["currentLevel"] = gm->LevelManager() ? engine::Json(gm->LevelManager()->currentLevel) : engine::Json(nullptr);
  report["levelScore"] = gm->levelScore;
  report["levelBonusScore"] = gm->levelBonusScore;
  report["LevelScore"] = gm->LevelScore();
  report["bestScore"] = gm->bestScore;
  report["coins"] = gm->activeProfile.coins;
}

}  // namespace app
