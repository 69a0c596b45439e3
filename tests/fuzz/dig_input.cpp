// The crowdig-dig input reader. Whatever it accepts is also dug when small
// enough to keep each run short, so an accepted job that still overflows a
// cast or an index in the digging code shows too.
#include <cstdint>
#include <string>

#include "digging/DigToolShape.h"
#include "digging/TrunkGrid.h"
#include "tools/dig/DigInput.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  DigInput in;
  try {
    in = ParseDigInput(std::string(reinterpret_cast<const char*>(data), size), "fuzz.json");
  } catch (const DigInputError&) {
    return 0;
  }
  if (in.resolutionX * in.resolutionY > 64 || in.cuts.size() > 8 || in.segmentCount > 32) return 0;
  TrunkGrid grid;
  grid.position = in.position;
  grid.blockSize = in.blockSize;
  grid.resolutionX = in.resolutionX;
  grid.resolutionY = in.resolutionY;
  grid.depth = in.depth;
  grid.Initialize();
  DigToolShape tool;
  tool.diameter = in.diameter;
  tool.segmentCount = in.segmentCount;
  tool.touchMoveDistance = in.touchMoveDistance;
  for (const DigInput::Cut& cut : in.cuts) {
    tool.clipType = cut.clip;
    const auto execute = [&](const IClip& clip) { grid.ExecuteClip(clip, cut.clip); };
    if (cut.capsule) {
      tool.previousTouchPoint = cut.from;
      tool.ApplyTouch(TouchPhase::Moved, cut.to, execute);
    } else {
      tool.ApplyTouch(TouchPhase::Began, cut.from, execute);
    }
  }
  return 0;
}
