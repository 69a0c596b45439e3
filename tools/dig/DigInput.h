#pragma once
#include <stdexcept>
#include <string>
#include <vector>

#include "digging/ClipType.h"
#include "engine/Math.h"

// A dig job as read from its JSON file.
struct DigInput {
  struct Cut {
    bool capsule = false;
    engine::Vector2 from{0.0f, 0.0f};  // the circle's centre, or the capsule's start
    engine::Vector2 to{0.0f, 0.0f};
    ClipType clip = ClipType::Sub;
  };
  engine::Vector3 position{0.0f, 0.0f, 0.0f};
  float blockSize = 1.0f;
  int resolutionX = 10;
  int resolutionY = 10;
  float depth = 1.0f;
  float diameter = 1.2f;
  int segmentCount = 10;
  float touchMoveDistance = 0.1f;
  std::vector<Cut> cuts;
};

// Bad input: the message names the file, the member and what to change.
class DigInputError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

DigInput ReadDigInput(const std::string& path);
