#pragma once
#include "engine/Math.h"

// Result of a slot search: where to put the follower, and which marker it was.
struct SpawnPosition {
  engine::Vector3 realPos{0.0f};   // world position for the follower
  engine::Vector3 localPos{0.0f};  // the chosen marker's local position (y = 0)
};
