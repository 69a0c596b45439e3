#include "app/Options.h"

#include <stdexcept>

namespace app {

const char* Usage() {
  return "usage: crowdig [--headless [--demo] [--bot]] [--seconds S] [--seed N] [--fps N] [--input FILE]\n"
         "               [--report FILE] [--data-dir DIR] [--screenshot FILE.png --frames N]\n"
         "               [--validate] [--verbose] [--safe-area] [--debug]\n";
}

Options ParseOptions(int argc, char** argv) {
  Options o;
  auto value = [&](int& i) -> std::string {
    if (i + 1 >= argc) throw std::invalid_argument(std::string(argv[i]) + " needs a value");
    return argv[++i];
  };
  auto number = [&](int& i) -> double {
    const std::string name = argv[i];
    const std::string v = value(i);
    try {
      size_t used = 0;
      const double d = std::stod(v, &used);
      if (used != v.size()) throw std::invalid_argument(v);
      return d;
    } catch (const std::exception&) {
      throw std::invalid_argument(name + " takes a number, got \"" + v + "\"");
    }
  };
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    if (a == "--headless") o.mode = Options::Mode::Headless;
    else if (a == "--validate") o.mode = Options::Mode::Validate;
    else if (a == "--demo") o.demo = true;
    else if (a == "--bot") o.run.bot = true;
    else if (a == "--debug") o.run.debug = true;
    else if (a == "--verbose") o.verbose = true;
    else if (a == "--safe-area") o.fakeSafeArea = true;
    else if (a == "--seconds") o.run.seconds = number(i);
    else if (a == "--seed") o.run.seed = static_cast<uint32_t>(number(i));
    else if (a == "--fps") o.run.fps = static_cast<int>(number(i));
    else if (a == "--frames") o.frames = static_cast<int>(number(i));
    else if (a == "--input") o.inputFile = value(i);
    else if (a == "--report") o.reportFile = value(i);
    else if (a == "--data-dir") o.dataDir = value(i);
    else if (a == "--assets") o.run.assetDir = value(i);
    else if (a == "--scene") o.run.startScene = static_cast<int>(number(i));
    else if (a == "--screenshot") {
      o.mode = Options::Mode::Screenshot;
      o.screenshotFile = value(i);
    } else if (a == "--help" || a == "-h") throw std::invalid_argument("");
    else throw std::invalid_argument("unknown option " + a);
  }
  // The demo plays through the debug score control.
  if (o.demo) o.run.debug = true;
  if (o.run.seconds <= 0) throw std::invalid_argument("--seconds must be above 0");
  if (o.run.fps < 1 || o.run.fps > 1000) throw std::invalid_argument("--fps must be between 1 and 1000");
  if (o.frames < 1) throw std::invalid_argument("--frames must be at least 1");
  return o;
}

}  // namespace app
