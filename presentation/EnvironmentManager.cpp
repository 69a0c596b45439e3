/*
 * Picks a theme from the current level and dresses the scene in it. Update watches the level
 * number; when it changes, Init computes the theme index and clears old props, then ApplyTheme
 * spawns the new ones and sets level colours, camera background and fog. themeIndex carries the
 * choice from one step to the next, and appliedLevel_ keeps the work to once per level change.
 */
#include "presentation/EnvironmentManager.h"

#include <algorithm>

#include "engine/FieldCodecs.h"
#include "engine/Random.h"
#include "engine/World.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/SceneCamera.h"
#include "framework/GameManager.h"
#include "framework/LevelManager.h"

void EnvironmentManager::Reflect(engine::Fields<EnvironmentManager>& f) {
  f.Field("themeCycleLenght", &EnvironmentManager::themeCycleLenght)
      .Field("themes", &EnvironmentManager::themes)
      .Field("themeIndex", &EnvironmentManager::themeIndex)
      .Field("applyOnLevelChange", &EnvironmentManager::applyOnLevelChange)
      .Method("Init", &EnvironmentManager::Init)
      .Method("SetRandomTheme", &EnvironmentManager::SetRandomTheme);
}

EnvironmentManager* EnvironmentManager::Instance() {
  if (!_Instance) _Instance = engine::FindObjectOfType<EnvironmentManager>();
  return _Instance.get();
}

// Each theme lasts cycleLength levels in the first pass. With cycleLength 3 and 4 themes w is 11:
// levels 1 to 3 give 0, level 12 gives 3, and level 13 (k = 12, becoming 0) starts again at 0.
// cycleLength must be at least 1 and the product at least 2, or a division by zero follows.
int EnvironmentManager::ThemeIndexForLevel(int levelNumber, int cycleLength, int themeCount) {
  const int w = cycleLength * themeCount - 1;
  int k = levelNumber - 1;
  // After the first pass the pattern repeats every w levels, shifted by one.
  if (k > w) k = k % w - 1;
  // k can be -1 here: level 23 of the same example has k = 22, and 22 % 11 - 1 is -1. The max
  // keeps that at theme 0 for a cycleLength of 1 too.
  int index = std::max(k / cycleLength, 0);
  if (index >= themeCount) index = themeCount - 1;
  return index;
}

// Counts as level 1 when there is no game or level manager. An empty themes list makes at() throw.
void EnvironmentManager::CalculateThemeIndex() {
  int level = 1;
  if (Framework::GameManager* gm = Framework::GameManager::Instance())
    if (Framework::LevelManager* lm = gm->LevelManager()) level = lm->currentLevel;
  themeIndex = ThemeIndexForLevel(level, themeCycleLenght, static_cast<int>(themes.size()));
  currentTheme = themes.at(static_cast<size_t>(themeIndex));
}

// The index comes first, because ClearEnvironment works on the container of currentTheme.
void EnvironmentManager::Init() {
  CalculateThemeIndex();
  ClearEnvironment();
}

// -1 keeps the present index. Spawning and colours are left to ApplyTheme.
void EnvironmentManager::SetTheme(int index) {
  if (index != -1) themeIndex = index;
  ClearEnvironment();
}

// Only picks an index; the next level change in Update computes it anew.
void EnvironmentManager::SetRandomTheme() {
  themeIndex = engine::Random::Range(0, static_cast<int>(themes.size()));
}

// Expects themeContainer to be the manager's own object: the count is taken from the container,
// the children from this transform.
void EnvironmentManager::ClearEnvironment() {
  engine::GameObject* container = currentTheme.themeContainer.get();
  if (!container) return;
  // Counted once and walked from the end: with three children the loop visits 2, then 1, and with
  // none or one it does nothing.
  const size_t n = container->transform().childCount();
  // Child 0 is the fixed anchor and always stays.
  for (size_t i = n; i-- > 1;) engine::Destroy(&transform().GetChild(i)->gameObject());
}

namespace {
// A level without a child of that name, or a child without a renderer, is skipped, so levels need
// not have all the named parts.
void Tint(engine::GameObject* level, const char* name, const engine::Color& c) {
  engine::Transform* t = level->transform().Find(name);
  if (!t) return;
  if (engine::MeshRenderer* mr = t->gameObject().GetComponent<engine::MeshRenderer>()) {
    mr->color = c;
    mr->material()->color = c;
  }
}

// The level object on show: the active child of the level manager's parent.
engine::GameObject* ShownLevel() {
  Framework::GameManager* gm = Framework::GameManager::Instance();
  Framework::LevelManager* lm = gm ? gm->LevelManager() : nullptr;
  if (!lm || !lm->levelDataParent) return nullptr;
  // A level already marked for destruction can still be listed as an active child; tinting it
  // would miss the one that replaces it.
  for (engine::Transform* child : lm->levelDataParent->transform().children())
    if (child->gameObject().activeSelf() && !child->gameObject().IsPendingDestroy()) return &child->gameObject();
  return nullptr;
}
}  // namespace

// An index outside the list changes nothing. Props need both a template and a container, while
// colours and fog are applied even without them.
void EnvironmentManager::ApplyTheme(int index) {
  if (index < 0 || index >= static_cast<int>(themes.size())) return;
  const EnvironmentTheme& theme = themes[static_cast<size_t>(index)];
  if (theme.environmentTemplate && theme.themeContainer)
    spawnedThemeObject = engine::world().Instantiate(theme.environmentTemplate, &theme.themeContainer->transform());
  if (engine::GameObject* level = ShownLevel()) {
    Tint(level, "Ground", theme.groundColor);
    Tint(level, "EndGround", theme.groundColor);
    Tint(level, "Track", theme.trackColor);
    Tint(level, "EndTrack", theme.trackColor);
    Tint(level, "RailLeft", theme.railColor);
    Tint(level, "RailRight", theme.railColor);
  }
  // All cameras get the background colour, but fog is set on a single light.
  for (engine::SceneCamera* cam : engine::world().FindObjectsOfType<engine::SceneCamera>())
    cam->backgroundColor = theme.skyBoxColor;
  if (engine::DirectionalLight* sun = engine::FindObjectOfType<engine::DirectionalLight>()) {
    sun->fogColor = theme.fogColor;
    sun->fogStart = theme.fogStartDistance;
    sun->fogEnd = theme.fogEndDistance;
  }
}

void EnvironmentManager::Update() {
  if (!applyOnLevelChange) return;
  Framework::GameManager* gm = Framework::GameManager::Instance();
  Framework::LevelManager* lm = gm ? gm->LevelManager() : nullptr;
  // Wait until the level manager has read the level from the profile.
  if (!lm || lm->currentLevel < 1 || lm->currentLevel == appliedLevel_) return;
  // Noted before the work, so the following frames return early until the level changes again.
  appliedLevel_ = lm->currentLevel;
  // Must come before ApplyTheme: it sets themeIndex, and clearing afterwards would remove the
  // props just spawned.
  Init();
  ApplyTheme(themeIndex);
}

void EnvironmentManager::CollectSceneProblems(std::vector<std::string>& problems) const {
  const std::string where = "EnvironmentManager on " + gameObject().Path() + ": ";
  if (themeCycleLenght < 1) problems.push_back(where + "themeCycleLenght must be at least 1");
  if (themes.empty()) problems.push_back(where + "themes is empty; add at least one theme");
  // One theme with a cycle of 1 makes w in ThemeIndexForLevel 0, and level 2 would then compute k
  // % 0.
  if (themeCycleLenght * static_cast<int>(themes.size()) == 1)
    problems.push_back(where + "with one theme, themeCycleLenght must be at least 2");
  for (size_t i = 0; i < themes.size(); ++i) {
    const EnvironmentTheme& t = themes[i];
    const std::string entry = where + "themes entry " + std::to_string(i) + " (\"" + t.themeName + "\"): ";
    if (!t.themeContainer) {
      problems.push_back(entry + "themeContainer is not set; point it at the manager's object");
    } else if (t.themeContainer->transform().childCount() > transform().childCount()) {
      problems.push_back(entry + "themeContainer has more children than the manager's object");
    }
  }
  if (transform().childCount() < 1)
    problems.push_back(where + "needs a first child as anchor; clearing keeps child 0");
}
