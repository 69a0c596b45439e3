#pragma once
// The main of the benchmarks that write the preference store: every run gets
// a data folder of its own, removed afterwards, so a benchmark never touches
// the player's real saves.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "engine/Log.h"
#include "engine/Paths.h"
#include "engine/Prefs.h"

inline int RunBenchmarksInFreshDataDir(int argc, char** argv) {
  std::string dir = (std::filesystem::temp_directory_path() / "crowdig-bench-XXXXXX").string();
  if (!mkdtemp(dir.data())) return 1;
  engine::Paths::SetDataDir(dir);
  if (!engine::Prefs::Open(engine::Paths::Join(dir, "prefs.sqlite3"))) return 1;
  engine::Log::SetQuiet(true);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  engine::Prefs::Close();
  std::filesystem::remove_all(dir);
  return 0;
}
