/*
 * Turns the overall level number into a level object in two steps: the position within the active
 * cycle gives a level number, and that number picks a child of the level container. Awake builds
 * the level list, which drawing or repairing a cycle depends on; Start takes the position from the
 * profile, and Current works only after that. A win moves the position on and, at the end of a
 * cycle, returns the next cycle for the caller to store. The same limits on the level data are
 * checked when validating a scene and when repairing a profile.
 */
#include "framework/LevelManager.h"

#include <algorithm>
#include <climits>
#include <stdexcept>

#include "engine/FieldCodecs.h"
#include "engine/Log.h"
#include "engine/Random.h"
#include "framework/GameManager.h"

namespace Framework {

void LevelManager::Reflect(engine::Fields<LevelManager>& f) {
  f.Field("currentLevel", &LevelManager::currentLevel)
      .Field("levelDataParent", &LevelManager::levelDataParent)
      .Field("cycleLength", &LevelManager::cycleLength)
      .Field("gameCycleIndex", &LevelManager::gameCycleIndex).Range(0, 1000000)
      .Field("levelCycleData", &LevelManager::levelCycleData)
      .Field("gameManager", &LevelManager::gameManager);
}

namespace {
std::string Num(size_t n) { return std::to_string(n); }
}  // namespace

void LevelManager::Awake() {
  levels.clear();
  if (levelDataParent) {
    // A child without a LevelConfig still takes a slot, so level n stays at levels[n - 1].
    // Skipping it would shift the number of every level after it.
    for (engine::Transform* child : levelDataParent->transform().children())
      levels.emplace_back(child->gameObject().GetComponent<LevelConfig>());
  }
  // Bad level data would otherwise surface only when the bad level comes up.
  for (const std::string& problem : ValidationProblems()) engine::Log::Error(problem);
}

void LevelManager::Start() {
  // Without a game manager there is no profile to take the position from.
  if (!gameManager) {
    engine::Log::Error("LevelManager on " + gameObject().Path() +
                       ": no active GameManager in the scene; add one so the level can be read from the profile");
    return;
  }
  const PlayerGameProfile& profile = gameManager->activeProfile;
  // InitLevelCycleData works from currentLevel, so this is set first.
  currentLevel = profile.currentLevel;
  InitLevelCycleData(profile);
  // Fills current and makes a position without a level throw now and not at its first use.
  Current();
}

// Splits the overall level into cycle and position. With a cycleLength of 5, level 13 in cycle 2
// is 13 - 10 = 3, so position 3 and index 2.
void LevelManager::InitLevelCycleData(const PlayerGameProfile& profile) {
  const LevelsCycle& c = profile.currentLevelsCycleData;
  activeLevelCycle = c;
  // In 64 bits: a profile the repair could not check (no usable level data)
  // may still hold any index.
  const long long inCycle = static_cast<long long>(currentLevel) - static_cast<long long>(cycleLength) * c.cycleIndex;
  // The lower limit is one above INT_MIN so that the subtraction of 1 on the next line cannot
  // overflow.
  currentLevelInCycle_ = static_cast<int>(std::clamp<long long>(inCycle, INT_MIN + 1LL, INT_MAX));
  currentLevelIndexInCycle_ = currentLevelInCycle_ - 1;
  gameCycleIndex = c.cycleIndex;
  // Keeps the index as loaded, while gameCycleIndex moves on when a win ends the cycle.
  dataGameCycleIndex_ = c.cycleIndex;
}

// Positions count from 1 and the list from 0: position 3 of the list 4, 1, 6 gives level 6.
int LevelManager::GetRealCurrentLevelIndexFromCycle() const {
  const std::vector<int>& numbers = activeLevelCycle.levelNumbers;
  const int pos = currentLevelInCycle_ - 1;
  if (pos < 0 || pos >= static_cast<int>(numbers.size()))
    throw std::out_of_range("LevelManager on " + gameObject().Path() + ": level " + std::to_string(currentLevel) +
                            " is position " + std::to_string(currentLevelInCycle_) + " of cycle \"" +
                            activeLevelCycle.cycleName + "\", which lists " + Num(numbers.size()) +
                            " levels; give every cycle at least cycleLength (" + std::to_string(cycleLength) +
                            ") level numbers");
  return numbers[pos];
}

// Failures throw and never yield null, so callers use the result without a check. The returned
// number counts from 1, hence the n - 1 in the lookup.
LevelConfig* LevelManager::Current() {
  const int n = GetRealCurrentLevelIndexFromCycle();
  if (n < 1 || n > static_cast<int>(levels.size()))
    throw std::out_of_range("LevelManager on " + gameObject().Path() + ": cycle \"" + activeLevelCycle.cycleName +
                            "\" names level " + std::to_string(n) + " but levelDataParent has " + Num(levels.size()) +
                            " levels; use level numbers from 1 to " + Num(levels.size()) +
                            " or add level objects");
  current = levels[n - 1];
  // Awake leaves such an empty entry for a child that has no LevelConfig.
  if (!current)
    throw std::runtime_error("LevelManager on " + gameObject().Path() + ": level " + std::to_string(n) +
                             " has no LevelConfig; add a LevelConfig with its targetScore to that level object");
  return current.get();
}

// Changes only this manager; the profile learns of the step when the caller passes the result on.
std::optional<LevelsCycle> LevelManager::IncreaseCurrentLevel() {
  ++currentLevel;
  return UpdateLevelCycleData();
}

std::optional<LevelsCycle> LevelManager::UpdateLevelCycleData() {
  ++currentLevelInCycle_;
  // Kept one below currentLevelInCycle_, so the two move together.
  ++currentLevelIndexInCycle_;
  // Mid-cycle: the stored cycle stays as it is.
  if (currentLevelInCycle_ <= cycleLength) return std::nullopt;
  // Raised before the call below, which stamps gameCycleIndex into the cycle it returns.
  ++gameCycleIndex;
  // activeLevelCycle stays the finished cycle; the next scene creation reads
  // the new one back from the profile.
  return GetCycleByCycleIndex(gameCycleIndex);
}

// The returned cycle carries gameCycleIndex and not ind, so callers need the two to agree.
LevelsCycle LevelManager::GetCycleByCycleIndex(int ind) {
  // The cast keeps the subtraction signed: with no authored cycles the limit is -1 and index 0
  // goes to the random draw. A negative index never passes this test and reaches the throw below.
  if (ind > static_cast<int>(levelCycleData.size()) - 1) {
    LevelsCycle cycle;
    cycle.cycleIndex = gameCycleIndex;
    cycle.cycleName = "Random" + std::to_string(engine::Random::Range(1000, 10000));
    cycle.levelNumbers = GenerateRandomLevelCycleLevels(levels);
    currentLevelInCycle_ = 1;
    currentLevelIndexInCycle_ = 0;
    return cycle;
  }
  if (ind < 0)
    throw std::out_of_range("LevelManager on " + gameObject().Path() + ": cycle index " + std::to_string(ind) +
                            " is negative; cycle indices count from 0");
  // A reference, so the index is written into the authored entry itself; the caller then gets a
  // copy.
  LevelsCycle& authored = levelCycleData[ind];
  authored.cycleIndex = gameCycleIndex;
  return authored;
}

// Checks every number, including those past cycleLength: with 5 levels and a cycleLength of 2, the
// list 1, 2, 9 is refused because of the 9. Whether a level has its LevelConfig is left to
// ValidationProblems.
bool LevelManager::IsPlayableList(const std::vector<int>& numbers) const {
  if (static_cast<int>(numbers.size()) < cycleLength) return false;
  const int count = static_cast<int>(levels.size());
  return std::all_of(numbers.begin(), numbers.end(), [count](int n) { return n >= 1 && n <= count; });
}

namespace {
std::string ListText(const std::vector<int>& numbers) {
  std::string out = "[";
  // Appended in two steps: gcc 12 at -O3 misreads "," + string as an
  // overlapping copy (-Wrestrict).
  for (size_t i = 0; i < numbers.size(); ++i) {
    if (i) out += ',';
    out += std::to_string(numbers[i]);
  }
  return out + "]";
}
}  // namespace

// The three repairs build on each other: the cycle index fixes the range of levels, the level is
// clamped into that range, and the list is then checked for that cycle. The caller saves only when
// changes are returned.
std::vector<std::string> LevelManager::RepairStoredPosition(PlayerGameProfile& profile) const {
  std::vector<std::string> changes;
  // Nothing stored can be checked against scene data that is itself broken.
  if (cycleLength < 1 || levels.empty()) return changes;
  const long long length = cycleLength;
  // Every level of the cycle, and the one after it, must be a 32-bit number,
  // so winning through the cycle never overflows.
  auto fits = [length](long long index) { return index >= 0 && length * (index + 1) < INT_MAX; };

  LevelsCycle& cycle = profile.currentLevelsCycleData;
  if (!fits(cycle.cycleIndex)) {
    // Levels below 1 count as level 1. With a cycleLength of 5, level 12 gives 11 / 5 = 2, the
    // cycle that holds levels 11 to 15.
    long long index = (std::max(profile.currentLevel, 1) - 1LL) / length;
    // A level past every reachable cycle: start the cycles over.
    if (!fits(index)) index = 0;
    changes.push_back("cycleIndex " + std::to_string(cycle.cycleIndex) + " -> " + std::to_string(index));
    cycle.cycleIndex = static_cast<int>(index);
  }
  // A usable cycle index wins over the level. In cycle 2 of length 5, a stored level of 40 becomes
  // 15 and a stored level of 3 becomes 11.
  const long long first = length * cycle.cycleIndex + 1, last = length * (cycle.cycleIndex + 1);
  const int level = static_cast<int>(std::clamp<long long>(profile.currentLevel, first, last));
  if (level != profile.currentLevel) {
    changes.push_back("currentLevel " + std::to_string(profile.currentLevel) + " -> " + std::to_string(level));
    profile.currentLevel = level;
  }
  if (!IsPlayableList(cycle.levelNumbers)) {
    LevelsCycle rebuilt;
    const auto index = static_cast<size_t>(cycle.cycleIndex);
    // The index is not negative here, so the conversion to size_t keeps its value. An authored
    // cycle is used only if it is playable itself.
    if (index < levelCycleData.size() && IsPlayableList(levelCycleData[index].levelNumbers)) {
      rebuilt = levelCycleData[index];
    } else {
      rebuilt.cycleName = "Random" + std::to_string(engine::Random::Range(1000, 10000));
      rebuilt.levelNumbers = GenerateRandomLevelCycleLevels(levels);
    }
    // The copied or new cycle may carry another index, so the repaired one is put in.
    rebuilt.cycleIndex = cycle.cycleIndex;
    // Written before the assignment below, which overwrites the old list and moves the new one
    // away.
    changes.push_back("levelNumbers " + ListText(cycle.levelNumbers) + " -> " + ListText(rebuilt.levelNumbers) +
                      " (cycle \"" + rebuilt.cycleName + "\")");
    cycle = std::move(rebuilt);
  }
  return changes;
}

std::vector<int> LevelManager::GenerateRandomLevelCycleLevels(const std::vector<engine::Ref<LevelConfig>>& levelList) const {
  std::vector<int> result;
  const int count = static_cast<int>(levelList.size());
  if (count == 0) {
    // Without this return the last loop would fill the list with numbers that no level has.
    engine::Log::Error("LevelManager on " + gameObject().Path() +
                       ": no levels to draw a cycle from; give levelDataParent level objects with a LevelConfig");
    return result;
  }
  // A negative cycleLength counts as 0 and gives an empty list. With a cycleLength of 5 and 3
  // levels, the first loop stops at 3 distinct numbers and the second adds 2 repeats.
  const int wanted = std::max(cycleLength, 0);
  // Distinct numbers while they last. Past that the draw could never finish,
  // so the rest repeat levels: the game stays playable and the creation step
  // has already logged the cycleLength problem.
  while (static_cast<int>(result.size()) < std::min(wanted, count)) {
    // The upper bound is exclusive, so count + 1 lets the last level be drawn. A number already in
    // the list is dropped and drawn again.
    const int r = engine::Random::Range(1, count + 1);
    if (std::find(result.begin(), result.end(), r) == result.end()) result.push_back(r);
  }
  while (static_cast<int>(result.size()) < wanted) result.push_back(engine::Random::Range(1, count + 1));
  return result;
}

// Gathers all the problems it can find in one pass and does not stop at the first.
std::vector<std::string> LevelManager::ValidationProblems() const {
  std::vector<std::string> problems;
  const std::string who = "LevelManager on " + gameObject().Path() + ": ";
  if (!levelDataParent) {
    problems.push_back(who + "levelDataParent is not set; point it at the object whose children are the levels");
    // The later checks need the children, so nothing more can be tested.
    return problems;
  }
  // Reads the children directly and not levels, so the check also works before Awake has filled
  // that list.
  const auto& children = levelDataParent->transform().children();
  const size_t levelCount = children.size();
  for (size_t i = 0; i < levelCount; ++i) {
    const engine::GameObject& child = children[i]->gameObject();
    if (!child.GetComponent<LevelConfig>())
      problems.push_back(who + "level " + Num(i + 1) + " (" + child.Path() +
                         ") has no LevelConfig; add a LevelConfig with its targetScore");
  }
  if (cycleLength < 1)
    problems.push_back(who + "cycleLength is " + std::to_string(cycleLength) +
                       "; set it to at least 1 (the number of levels per cycle)");
  else if (cycleLength > static_cast<int>(levelCount))
    problems.push_back(who + "cycleLength is " + std::to_string(cycleLength) + " but levelDataParent (" +
                       levelDataParent->Path() + ") has " + Num(levelCount) +
                       " levels; lower cycleLength or add levels, since a random cycle needs that many distinct levels");
  // Cycles and list entries are named by their index from 0, as in the field, while level numbers
  // count from 1.
  for (size_t k = 0; k < levelCycleData.size(); ++k) {
    const LevelsCycle& cycle = levelCycleData[k];
    const std::string field = "levelCycleData[" + Num(k) + "]";
    // Compared as signed numbers, so a negative cycleLength does not turn into a huge one and flag
    // each cycle as too short.
    if (static_cast<int>(cycle.levelNumbers.size()) < cycleLength)
      problems.push_back(who + field + " lists " + Num(cycle.levelNumbers.size()) + " levels but cycleLength is " +
                         std::to_string(cycleLength) + "; add levels to the cycle or lower cycleLength");
    for (size_t i = 0; i < cycle.levelNumbers.size(); ++i) {
      const int n = cycle.levelNumbers[i];
      if (n < 1 || n > static_cast<int>(levelCount))
        problems.push_back(who + field + ".levelNumbers[" + Num(i) + "] is " + std::to_string(n) +
                           " but there are " + Num(levelCount) + " levels; use a number from 1 to " + Num(levelCount) +
                           " (levels count from 1)");
    }
  }
  return problems;
}

}  // namespace Framework
