#pragma once
#include <optional>
#include <string>

#include "app/Runner.h"

namespace app {

struct Options {
  enum class Mode { Window, Headless, Screenshot, Validate } mode = Mode::Window;
  RunOptions run;
  std::string inputFile;
  std::string reportFile;  // empty: stdout
  std::string screenshotFile;
  int frames = 120;
  std::string dataDir;
  bool demo = false;
  bool verbose = false;
  bool fakeSafeArea = false;
};

// Parses argv; throws std::invalid_argument with a usage hint on bad input.
Options ParseOptions(int argc, char** argv);
const char* Usage();

}  // namespace app
