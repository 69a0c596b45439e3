#include "gameplay/LevelProgressBar.h"

#include <limits>

#include "engine/FieldCodecs.h"
#include "engine/Physics.h"
#include "engine/World.h"
#include "framework/GameManager.h"

using Framework::GameManager;
using Framework::GameState;

void LevelProgressBar::Reflect(engine::Fields<LevelProgressBar>& f) {
  f.Field("bar", &LevelProgressBar::bar).Required("point it at the Slider that shows the run")
      .Field("leader", &LevelProgressBar::leader).Required("point it at the leader's object (\"#id\")")
      .Field("currentLevelLabel", &LevelProgressBar::currentLevelLabel)
      .Field("nextLevelLabel", &LevelProgressBar::nextLevelLabel);
}

void LevelProgressBar::BeginRun(float leaderZ) {
  measuring_ = true;
  startZ_ = finishZ_ = leaderZ;
  float nearest = std::numeric_limits<float>::max();
  // Once per run: every shown level keeps its finish lines under the same tag.
  for (const engine::Collider* c : engine::world().FindObjectsOfType<engine::Collider>()) {
    const engine::GameObject& go = c->gameObject();
    if (go.tag() != "Finish" || !go.activeInHierarchy()) continue;
    const float z = go.transform().position().z;
    if (z > leaderZ && z < nearest) nearest = z;
  }
  if (nearest != std::numeric_limits<float>::max()) finishZ_ = nearest;
  GameManager* gm = GameManager::Instance();
  const int level = gm ? gm->activeProfile.currentLevel : 1;
  if (currentLevelLabel) currentLevelLabel->SetText(std::to_string(level));
  if (nextLevelLabel) nextLevelLabel->SetText(std::to_string(level + 1));
}

void LevelProgressBar::Update() {
  const GameManager* gm = GameManager::Instance();
  if (!bar || !leader || !gm) return;
  const float z = leader->transform().position().z;
  // Between runs the bar keeps where the last one ended (full on the win
  // screen); the next run starts it again from empty.
  if (gm->activeState == GameState::NotInGame) {
    measuring_ = false;
    return;
  }
  if (!measuring_) {
    BeginRun(z);
    bar->value = bar->minValue;
  }
  // A level without a finish line ahead shows no progress rather than a guess.
  if (!HasFinish()) return;
  const float t = engine::Clamp01((z - startZ_) / (finishZ_ - startZ_));
  bar->value = bar->minValue + t * (bar->maxValue - bar->minValue);
}
