// Game manager, level manager and profile figures for the runner report.
#include "app/Runner.h"
#include "engine/FieldCodecs.h"
#include "framework/GameManager.h"
#include "framework/LevelManager.h"
#include "engine/World.h"
#include "gameplay/PlayerControl.h"

#include <cmath>

namespace app {

// An empty string means there is no game manager. The text must match the "while" of a repeating
// tap exactly, since the scripted run compares the two.
std::string GameStateName() {
  Framework::GameManager* gm = Framework::GameManager::Instance();
  if (!gm) return "";
  // A default context without a RefNamer is enough, as the state is written as plain text and not
  // as a reference to an object.
  engine::WriteContext none;
  return engine::Codec<Framework::GameState>::Write(gm->activeState, none).get<std::string>();
}

void AddGameStateReport(engine::Json& report) {
  Framework::GameManager* gm = Framework::GameManager::Instance();
  if (!gm) {
    // The other keys set below are then left out altogether, not written as null.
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

  // The leader and its crowd, when the scene has one.
  const PlayerControl* leader = engine::FindObjectOfType<PlayerControl>();
  if (!leader) return;
  const engine::Vector3 p = leader->transform().position();
  // The float is widened to double before scaling, so 1.23456 becomes 1234.56, rounds to 1235 and
  // is reported as 1.235.
  auto round3 = [](float v) { return std::round(static_cast<double>(v) * 1000.0) / 1000.0; };
  report["crowd"] = leader->followerCount();
  report["leader"] = engine::Json::array({round3(p.x), round3(p.y), round3(p.z)});
  report["cuts"] = leader->cutCount();
  report["EOLTimePassed"] = round3(leader->eolTimePassed());
}

}  // namespace app
