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

// What a dig job may ask for. They keep every cell index and integer-frame
// coordinate far inside int range and one run within seconds and a few hundred
// MB; the README lists them next to the command.
struct DigLimits {
  static constexpr double kMaxCoordinate = 10000.0;  // |x|, |y|, |z| of the trunk and of every cut point
  static constexpr double kMinBlockSize = 0.01;
  static constexpr double kMaxBlockSize = 100.0;
  static constexpr int kMaxResolution = 256;  // cells per side
  static constexpr double kMaxDepth = 100.0;
  static constexpr double kMaxDiameter = 100.0;
  static constexpr int kMinSegments = 3;
  static constexpr int kMaxSegments = 256;
  static constexpr double kMaxTouchMoveDistance = 100.0;
  static constexpr size_t kMaxCuts = 10000;
  // The run's time: the cells all cuts reach together (each cut counted by
  // the cells its bounding box covers), and the outline points they clip in
  // them, estimated (see WorkEstimate); 3e7 points take some 10 s.
  static constexpr double kMaxCellCuts = 1.0e6;
  static constexpr double kMaxClippedPoints = 3.0e7;
  static constexpr int kMaxNesting = 8;  // arrays and objects inside each other
};

// Bad input: the message names the file, the member and what to change.
class DigInputError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Both throw DigInputError and nothing else for bad input; `file` names the
// input in the messages.
DigInput ParseDigInput(const std::string& text, const std::string& file);
DigInput ReadDigInput(const std::string& path);
