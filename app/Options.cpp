#include "app/Options.h"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <stdexcept>

#include <CLI/CLI.hpp>

namespace app {

namespace {

// A whole number within [lo, hi]; anything else names the option and the range.
long long Whole(const std::string& name, const std::string& text, long long lo, long long hi) {
  long long v = 0;
  const char* end = text.data() + text.size();
  const auto [ptr, ec] = std::from_chars(text.data(), end, v);
  if (text.empty() || ec != std::errc() || ptr != end || v < lo || v > hi)
    throw std::invalid_argument(name + " takes a whole number from " + std::to_string(lo) + " to " +
                                std::to_string(hi) + ", got \"" + text + "\"");
  return v;
}

// Seconds of game time: above 0, at most a day.
double Seconds(const std::string& name, const std::string& text) {
  constexpr double kMax = 86400;
  char* end = nullptr;
  const double v = text.empty() ? 0 : std::strtod(text.c_str(), &end);
  if (text.empty() || end != text.c_str() + text.size() || !std::isfinite(v) || v <= 0 || v > kMax)
    throw std::invalid_argument(name + " takes seconds above 0 and at most 86400, got \"" + text + "\"");
  return v;
}

struct OptionRow {
  const char* name;
  const char* value;  // placeholder of the value; null for a flag
  const char* help;
  void (*apply)(Options& o, const std::string& name, const std::string& value);
};

// One row per option: the parser and --help both read this table.
constexpr OptionRow kOptions[] = {
    {"--headless", nullptr, "run the scene list without a window and print a JSON report",
     [](Options& o, const std::string&, const std::string&) { o.mode = Options::Mode::Headless; }},
    {"--validate", nullptr, "check every scene file and exit (2 on problems)",
     [](Options& o, const std::string&, const std::string&) { o.mode = Options::Mode::Validate; }},
    {"--screenshot", "FILE.png", "render offscreen after --frames frames and write the picture",
     [](Options& o, const std::string&, const std::string& v) {
       o.mode = Options::Mode::Screenshot;
       o.screenshotFile = v;
     }},
    {"--frames", "N", "frames to run before the screenshot (1 to 1000000, default 120)",
     [](Options& o, const std::string& n, const std::string& v) { o.frames = static_cast<int>(Whole(n, v, 1, 1000000)); }},
    {"--demo", nullptr, "play the built-in input timeline (turns --debug on)",
     [](Options& o, const std::string&, const std::string&) { o.demo = true; }},
    {"--bot", nullptr, "a built-in player steers the leader clear of hazards",
     [](Options& o, const std::string&, const std::string&) { o.run.bot = true; }},
    {"--seconds", "S", "game time to run headless (above 0, at most 86400, default 10)",
     [](Options& o, const std::string& n, const std::string& v) { o.run.seconds = Seconds(n, v); }},
    {"--seed", "N", "random seed (0 to 4294967295, default 1)",
     [](Options& o, const std::string& n, const std::string& v) {
       o.run.seed = static_cast<uint32_t>(Whole(n, v, 0, UINT32_MAX));
     }},
    {"--fps", "N", "virtual frame rate (1 to 1000, default 60)",
     [](Options& o, const std::string& n, const std::string& v) { o.run.fps = static_cast<int>(Whole(n, v, 1, 1000)); }},
    {"--input", "FILE", "input timeline (JSON) to play",
     [](Options& o, const std::string&, const std::string& v) { o.inputFile = v; }},
    {"--report", "FILE", "write the headless report here instead of stdout",
     [](Options& o, const std::string&, const std::string& v) { o.reportFile = v; }},
    {"--data-dir", "DIR", "folder of the preferences and the log (also $CROWDIG_DATA_DIR)",
     [](Options& o, const std::string&, const std::string& v) { o.dataDir = v; }},
    {"--assets", "DIR", "read the scenes and templates from DIR instead of the installed ones",
     [](Options& o, const std::string&, const std::string& v) { o.run.assetDir = v; }},
    {"--scene", "N", "start at scene N of the scene list (0 to 1000, default 0)",
     [](Options& o, const std::string& n, const std::string& v) { o.run.startScene = static_cast<int>(Whole(n, v, 0, 1000)); }},
    {"--debug", nullptr, "show the debug controls in the settings panel",
     [](Options& o, const std::string&, const std::string&) { o.run.debug = true; }},
    {"--safe-area", nullptr, "pretend the screen has a notch at the top",
     [](Options& o, const std::string&, const std::string&) { o.fakeSafeArea = true; }},
    {"--verbose", nullptr, "info log lines on stderr too",
     [](Options& o, const std::string&, const std::string&) { o.verbose = true; }},
    {"--version", nullptr, "print the version and exit",
     [](Options& o, const std::string&, const std::string&) { o.version = true; }},
    {"--help", nullptr, "print this help and exit",
     [](Options& o, const std::string&, const std::string&) { o.help = true; }},
};

const OptionRow* Find(const std::string& name) {
  for (const OptionRow& row : kOptions)
    if (name == row.name) return &row;
  return nullptr;
}

// The table as a CLI11 parser writing into `o`. Every option applies as it
// is read (trigger_on_parse), so the command line is taken in its order: a
// later option wins over an earlier one and every given value is checked.
void Describe(CLI::App& cli, Options& o) {
  cli.description("plays in a window unless --headless, --screenshot or --validate is given");
  // --help and --version are rows of the table so that main decides what
  // they print; -h is kept as the short spelling, off the help's list.
  cli.set_help_flag();
  cli.add_flag_callback("-h", [&o] { o.help = true; })->group("")->trigger_on_parse();
  // Anything unknown is reported by ParseOptions with its own wording.
  cli.allow_extras();
  cli.get_formatter()->column_width(26);
  for (const OptionRow& row : kOptions) {
    if (!row.value) {
      cli.add_flag_callback(row.name, [&o, &row] { row.apply(o, row.name, ""); }, row.help)->trigger_on_parse();
      continue;
    }
    cli.add_option(
           row.name,
           [&o, &row](const CLI::results_t& values) {
             const std::string& v = values.back();
             // A value never starts with "--": "--report --seed 3" forgot the file.
             if (v.rfind("--", 0) == 0)
               throw std::invalid_argument(std::string(row.name) + " needs a value: " + row.name + " " + row.value);
             row.apply(o, row.name, v);
             return true;
           },
           row.help)
        ->type_name(row.value)
        ->trigger_on_parse();
  }
}

}  // namespace

const char* Version() { return "crowdig " CROWDIG_VERSION; }

const char* Usage() {
  static const std::string text = [] {
    Options unused;
    CLI::App cli("", "crowdig");
    Describe(cli, unused);
    return cli.help();
  }();
  return text.c_str();
}

Options ParseOptions(int argc, char** argv) {
  Options o;
  CLI::App cli("", "crowdig");
  Describe(cli, o);
  try {
    cli.parse(argc, argv);
  } catch (const CLI::ArgumentMismatch& e) {
    // CLI11 runs short of values only at the end of the line: the last
    // word is the option that wanted one.
    const OptionRow* row = argc > 1 ? Find(argv[argc - 1]) : nullptr;
    if (!row || !row->value) throw std::invalid_argument(e.what());
    throw std::invalid_argument(std::string(row->name) + " needs a value: " + row->name + " " + row->value);
  } catch (const CLI::ParseError& e) {
    throw std::invalid_argument(e.what());
  }
  if (const std::vector<std::string> rest = cli.remaining(); !rest.empty())
    throw std::invalid_argument("unknown option " + rest.front());
  // The demo plays through the debug score control.
  if (o.demo) o.run.debug = true;
  return o;
}

}  // namespace app
