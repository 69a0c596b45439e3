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
  bool help = false;     // print Usage() and exit
  bool version = false;  // print Version() and exit
};

// Parses argv; throws std::invalid_argument naming the option and what to
// give instead on bad input.
Options ParseOptions(int argc, char** argv);
// Every option with a one-line description.
const char* Usage();
// "crowdig <version>".
const char* Version();

}  // namespace app
