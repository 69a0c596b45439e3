#pragma once
// Picks the theme of the level being played: themeCycleLenght consecutive
// levels share one theme, themes follow in list order. The scene makes the
// manager's own object the container of every theme; its first child is a
// fixed anchor, so clearing (which keeps child 0) removes only scenery.
#include <string>
#include <vector>

#include "engine/Component.h"
#include "engine/Object.h"
#include "engine/Reflect.h"
#include "presentation/EnvironmentTheme.h"

class EnvironmentManager : public engine::Component {
 public:
  static inline engine::Ref<EnvironmentManager> _Instance;
  int themeCycleLenght = 5;
  std::vector<EnvironmentTheme> themes;
  EnvironmentTheme currentTheme;
  int themeIndex = 0;
  // Level objects are recoloured and scenery copied when the level number
  // changes, so the theme always follows the level that is shown.
  bool applyOnLevelChange = true;

  static void Reflect(engine::Fields<EnvironmentManager>& f);

  static EnvironmentManager* Instance();

  void Init();
  void SetTheme(int index);
  void SetRandomTheme();
  // Copies the theme's scenery under its container and tints the shown
  // level, the camera background and the fog.
  void ApplyTheme(int themeIndex);

  // The theme index for a 1-based level number (pure, for the level cycle).
  static int ThemeIndexForLevel(int levelNumber, int cycleLength, int themeCount);

  void Update() override;
  void CollectSceneProblems(std::vector<std::string>& problems) const override;

 private:
  void CalculateThemeIndex();
  void ClearEnvironment();

  engine::Ref<engine::GameObject> spawnedThemeObject;
  int appliedLevel_ = 0;  // level number last themed; 0 = none yet
};
