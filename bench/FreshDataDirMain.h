#pragma once
// The main of the benchmarks that write the preference store: every run gets
// a data folder of its own, removed afterwards, so a benchmark never touches
// the player's real saves.
#include <benchmark/benchmark.h>

#include "FreshDataDir.h"

inline int RunBenchmarksInFreshDataDir(int argc, char** argv) {
  FreshDataDir data("main");
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
