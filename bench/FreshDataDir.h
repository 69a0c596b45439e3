#pragma once
// A data folder of its own for one benchmark run, removed afterwards, so a
// stored profile never changes a run and the player's saves are never touched.
#include <unistd.h>

#include <filesystem>
#include <stdexcept>
#include <string>

#include "engine/Log.h"
#include "engine/Paths.h"
#include "engine/Prefs.h"

class FreshDataDir {
 public:
  explicit FreshDataDir(const std::string& what)
      : dir_(std::filesystem::temp_directory_path() / ("crowdig_bench_" + what + "_" + std::to_string(::getpid()))) {
    std::filesystem::remove_all(dir_);
    std::filesystem::create_directories(dir_);
    engine::Paths::SetDataDir(dir_.string());
    if (!engine::Prefs::Open((dir_ / "prefs.sqlite3").string()))
      throw std::runtime_error("cannot open a preference store in " + dir_.string());
    engine::Log::SetQuiet(true);
  }
  ~FreshDataDir() {
    engine::Prefs::Close();
    engine::Paths::SetDataDir("");
    std::filesystem::remove_all(dir_);
  }
  FreshDataDir(const FreshDataDir&) = delete;
  FreshDataDir& operator=(const FreshDataDir&) = delete;

 private:
  std::filesystem::path dir_;
};
