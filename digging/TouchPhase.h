#pragma once
#include "engine/Input.h"

// The dig tools record the engine's own touch phases (0 began, 1 moved,
// 2 stationary, 3 ended, 4 canceled), so touches pass through unmapped.
using TouchPhase = engine::TouchPhase;
