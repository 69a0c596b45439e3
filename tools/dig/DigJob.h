#pragma once
// Runs a dig job: builds the job's trunk and cuts its cuts in order, as the
// command-line tool and its fuzz target both do.
#include <cstddef>
#include <vector>

#include "DigInput.h"
#include "digging/TrunkGrid.h"

struct DigJobResult {
  int applied = 0;
  std::vector<size_t> skipped;  // cuts not longer than the tool's touchMoveDistance
};

// `grid` may carry a painter already; its placement and size come from the job.
DigJobResult RunDigJob(const DigInput& input, TrunkGrid& grid);
