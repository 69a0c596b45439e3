#pragma once
// Maps the endless level number onto the authored level objects through
// cycles of cycleLength numbers: authored cycles first, then random ones. The
// cycle in progress lives in the profile so a restart continues it.
#include <optional>
#include <string>
#include <vector>

#include "engine/Component.h"
#include "engine/GameObject.h"
#include "engine/Object.h"
#include "engine/Reflect.h"
#include "framework/LevelConfig.h"
#include "framework/LevelsCycle.h"
#include "framework/PlayerGameProfile.h"

namespace Framework {

class GameManager;

class LevelManager : public engine::Component {
 public:
  // The level list must exist before the game manager's creation step asks
  // for cycle 0, which may be drawn from it.
  static constexpr int kExecutionOrder = -100;

  int currentLevel = 0;  // 1-based overall level number; from the profile on the first frame
  engine::Ref<engine::GameObject> levelDataParent;  // its direct children are the levels
  engine::Ref<LevelConfig> current;
  std::vector<engine::Ref<LevelConfig>> levels;  // empty entry for a child without LevelConfig
  int cycleLength = 1;
  int gameCycleIndex = 0;
  std::vector<LevelsCycle> levelCycleData;  // authored cycles; entry k is cycle k
  LevelsCycle activeLevelCycle;
  // Where the level is read from (the profile); the game manager hands
  // itself in when the scene leaves it unset.
  engine::Ref<GameManager> gameManager;

  static void Reflect(engine::Fields<LevelManager>& f);

  void Awake() override;
  void Start() override;

  // The level being played; also stored in `current`. Throws std::out_of_range
  // when the cycle or the level list has no such position.
  LevelConfig* Current();
  // Advances the level number. Returns the cycle that follows when this win
  // ends the cycle in progress; the game manager books it in the profile
  // with the level step.
  std::optional<LevelsCycle> IncreaseCurrentLevel();
  // Authored cycle `ind` or, past the authored ones, a new random cycle.
  LevelsCycle GetCycleByCycleIndex(int ind);
  // Brings a stored position that does not fit this scene's level data back
  // into line: a cycle index that is negative or whose levels would not fit
  // a 32-bit level number is derived from the level again, the level is
  // clamped into its cycle's range, and a level list the scene cannot play is
  // rebuilt (the authored cycle, or a new random draw). Returns one "what ->
  // what" entry per change; empty when the profile fits or when the scene's
  // own level data is unusable (reported by ValidationProblems).
  std::vector<std::string> RepairStoredPosition(PlayerGameProfile& profile) const;
  // cycleLength level numbers drawn from 1..levels.size(), distinct while
  // there are enough levels.
  std::vector<int> GenerateRandomLevelCycleLevels(const std::vector<engine::Ref<LevelConfig>>& levelList) const;

  // One message per violated limit of the scene data, each naming the object,
  // the field and the fix. Empty when the level setup is playable.
  std::vector<std::string> ValidationProblems() const;
  // Scene files with these problems are refused before they run.
  void CollectSceneProblems(std::vector<std::string>& problems) const override {
    for (auto& p : ValidationProblems()) problems.push_back(std::move(p));
  }

  int currentLevelInCycle() const { return currentLevelInCycle_; }
  int currentLevelIndexInCycle() const { return currentLevelIndexInCycle_; }
  int dataGameCycleIndex() const { return dataGameCycleIndex_; }

 private:
  void InitLevelCycleData(const PlayerGameProfile& profile);
  int GetRealCurrentLevelIndexFromCycle() const;
  std::optional<LevelsCycle> UpdateLevelCycleData();
  bool IsPlayableList(const std::vector<int>& numbers) const;

  int currentLevelInCycle_ = 1;
  int currentLevelIndexInCycle_ = 0;
  int dataGameCycleIndex_ = 0;
};

}  // namespace Framework
