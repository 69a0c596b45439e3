#pragma once
// The in-play progress bar: how far the leader has run from where the level
// started to its finish line, with the level's number and the next one at the
// bar's ends. It moves with the run itself, not with the score.
#include <string>
#include <vector>

#include "engine/Component.h"
#include "engine/Object.h"
#include "engine/Reflect.h"
#include "engine/UI.h"

class PlayerControl;

class LevelProgressBar : public engine::Component {
 public:
  engine::Ref<engine::Slider> bar;
  engine::Ref<engine::GameObject> leader;  // the object carrying PlayerControl
  engine::Ref<engine::Text> currentLevelLabel;  // may be empty
  engine::Ref<engine::Text> nextLevelLabel;     // may be empty

  static void Reflect(engine::Fields<LevelProgressBar>& f);

  void Update() override;

  // The run measured, 0 at the start, 1 on the finish line.
  float Fraction() const { return bar ? bar->normalizedValue() : 0.0f; }
  bool HasFinish() const { return measuring_ && finishZ_ > startZ_; }

 private:
  // At the start of a run: where the leader stands and the nearest finish line
  // ahead of it among the shown level's objects.
  void BeginRun(float leaderZ);

  bool measuring_ = false;
  float startZ_ = 0.0f, finishZ_ = 0.0f;
};
