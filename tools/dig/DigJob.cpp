/*
 * Sets up a grid and a tool shape from a dig job and replays its cuts in order as touches, each
 * clip reaching the grid through a callback. Cuts the tool declines are noted by their index in
 * the job.
 */
#include "DigJob.h"

#include "digging/DigToolShape.h"

DigJobResult RunDigJob(const DigInput& input, TrunkGrid& grid) {
  grid.position = input.position;
  grid.blockSize = input.blockSize;
  grid.resolutionX = input.resolutionX;
  grid.resolutionY = input.resolutionY;
  grid.depth = input.depth;
  grid.Initialize();

  DigToolShape tool;
  tool.diameter = input.diameter;
  tool.segmentCount = input.segmentCount;
  tool.touchMoveDistance = input.touchMoveDistance;
  DigJobResult result;
  for (size_t i = 0; i < input.cuts.size(); ++i) {
    const DigInput::Cut& cut = input.cuts[i];
    // One tool serves the whole job, so its clip type is set again for each cut.
    tool.clipType = cut.clip;
    const auto execute = [&](const IClip& clip) { grid.ExecuteClip(clip, cut.clip); };
    bool done;
    if (cut.capsule) {
      // A moved touch whose previous cut ended at the capsule's start.
      tool.previousTouchPoint = cut.from;
      done = tool.ApplyTouch(TouchPhase::Moved, cut.to, execute);
    } else {
      done = tool.ApplyTouch(TouchPhase::Began, cut.from, execute);
    }
    if (done) ++result.applied;
    else result.skipped.push_back(i);
  }
  return result;
}
