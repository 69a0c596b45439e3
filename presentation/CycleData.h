#pragma once
// A theme's id and name as a level cycle would list it; kept for scene data.
#include <string>

#include "engine/Reflect.h"

struct CycleData {
  int themeID = 0;
  std::string themeName;
  static void Reflect(engine::Fields<CycleData>& f);
};
