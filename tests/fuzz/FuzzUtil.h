#pragma once
// Helpers of the fuzz targets: a scratch folder per process and the input as
// a file, for readers that only take files.
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace crowdig_fuzz {

// In memory where there is a /dev/shm: the targets rewrite a file per input,
// and on a disk that write costs more than the reading being fuzzed.
inline std::filesystem::path ScratchDir(const char* name) {
  std::error_code ec;
  const std::filesystem::path base =
      std::filesystem::is_directory("/dev/shm", ec) ? std::filesystem::path("/dev/shm") : std::filesystem::temp_directory_path();
  const std::filesystem::path dir = base / ("crowdig_fuzz_" + std::string(name) + "_" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  // One per process, gone when the run ends (libFuzzer ends with exit()).
  static std::filesystem::path made;
  made = dir;
  std::atexit([] {
    std::error_code ignored;
    std::filesystem::remove_all(made, ignored);
  });
  return dir;
}

inline void WriteFile(const std::filesystem::path& path, const uint8_t* data, size_t size) {
  std::ofstream(path, std::ios::binary | std::ios::trunc).write(reinterpret_cast<const char*>(data),
                                                               static_cast<std::streamsize>(size));
}

}  // namespace crowdig_fuzz
