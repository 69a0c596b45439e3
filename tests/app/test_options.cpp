/*
 * Runs app::ParseOptions on made-up command lines and checks the options it returns or the error
 * it throws. Parse turns a short list of words into the argc and argv that main would get. Two
 * tables feed it: one pairs arguments with a condition on the result, the other with a piece of
 * the expected message. Rows share no state, since each one parses from the defaults. The last
 * test leaves parsing aside and searches the help text.
 */
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "app/Options.h"

namespace {

app::Options Parse(std::vector<const char*> args) {
  // The first word of argv is the program's name, not an option, so each row can leave it out.
  args.insert(args.begin(), "crowdig");
  std::vector<char*> argv;
  // ParseOptions takes char** as main does, but the words here are string literals, so it must not
  // write to them.
  for (const char* a : args) argv.push_back(const_cast<char*>(a));
  return app::ParseOptions(static_cast<int>(argv.size()), argv.data());
}

TEST(Options, AcceptsValuesAtTheEdgesOfTheirRanges) {
  // The conditions are lambdas without captures, which convert to plain function pointers. The
  // largest seed, 4294967295, is the top of an unsigned 32-bit number. The rows with two modes
  // show that the last one given wins, and the empty row pins the defaults.
  const struct {
    std::vector<const char*> args;
    bool (*holds)(const app::Options&);
  } cases[] = {
      {{"--seed", "0"}, [](const app::Options& o) { return o.run.seed == 0u; }},
      {{"--seed", "4294967295"}, [](const app::Options& o) { return o.run.seed == 4294967295u; }},
      {{"--fps", "1"}, [](const app::Options& o) { return o.run.fps == 1; }},
      {{"--fps", "1000"}, [](const app::Options& o) { return o.run.fps == 1000; }},
      {{"--seconds", "0.5"}, [](const app::Options& o) { return o.run.seconds == 0.5; }},
      {{"--frames", "1"}, [](const app::Options& o) { return o.frames == 1; }},
      {{"--scene", "2"}, [](const app::Options& o) { return o.run.startScene == 2; }},
      {{"--assets", "/a/b"}, [](const app::Options& o) { return o.run.assetDir == "/a/b"; }},
      {{"--screenshot", "x.png"},
       [](const app::Options& o) { return o.mode == app::Options::Mode::Screenshot && o.screenshotFile == "x.png"; }},
      {{"--version"}, [](const app::Options& o) { return o.version && !o.help; }},
      {{"-h"}, [](const app::Options& o) { return o.help; }},
      {{"--seed=7"}, [](const app::Options& o) { return o.run.seed == 7u; }},
      // Taken in the order given: the later one wins.
      {{"--fps", "5", "--fps", "7"}, [](const app::Options& o) { return o.run.fps == 7; }},
      {{"--headless", "--validate"}, [](const app::Options& o) { return o.mode == app::Options::Mode::Validate; }},
      {{"--validate", "--headless"}, [](const app::Options& o) { return o.mode == app::Options::Mode::Headless; }},
      {{}, [](const app::Options& o) { return o.mode == app::Options::Mode::Window && o.run.seed == 1u; }},
  };
  for (const auto& c : cases) {
    // Joined with append: gcc 12 at -O3 reads " " + string as an overlapping copy (-Wrestrict).
    std::string line = c.args.empty() ? "(none)" : std::string(c.args[0]);
    // The label shows at most the first two words of a row, enough to find it in the table.
    if (c.args.size() > 1) line.append(" ").append(c.args[1]);
    EXPECT_TRUE(c.holds(Parse(c.args))) << line;
  }
}

TEST(Options, RefusesBadValuesNamingTheOption) {
  // Several rows sit just outside a limit, such as 4294967296 for the seed and 1001 for fps. nan
  // and inf need rows of their own because they read as numbers, and inf is even above 0. A word
  // like --seed is not taken as the value of --report, while -1 is taken as a value and then
  // refused by the range. The last row shows that a good first value does not excuse a bad later
  // one.
  const struct {
    std::vector<const char*> args;
    const char* message;
  } cases[] = {
      {{"--seed", "-1"}, "--seed takes a whole number from 0 to 4294967295, got \"-1\""},
      {{"--seed", "4294967296"}, "--seed takes a whole number"},
      {{"--seed", "1.5"}, "--seed takes a whole number"},
      {{"--fps", "0"}, "--fps takes a whole number from 1 to 1000"},
      {{"--fps", "1001"}, "--fps takes a whole number from 1 to 1000"},
      {{"--seconds", "-5"}, "--seconds takes seconds above 0"},
      {{"--seconds", "0"}, "--seconds takes seconds above 0"},
      {{"--seconds", "nan"}, "--seconds takes seconds above 0"},
      {{"--seconds", "inf"}, "--seconds takes seconds above 0"},
      {{"--seconds", "3x"}, "--seconds takes seconds above 0"},
      {{"--frames", "-1"}, "--frames takes a whole number from 1"},
      {{"--frames", ""}, "--frames takes a whole number from 1"},
      {{"--scene", "-1"}, "--scene takes a whole number from 0"},
      {{"--report"}, "--report needs a value"},
      {{"--report", "--seed", "3"}, "--report needs a value"},
      {{"--frobnicate"}, "unknown option --frobnicate"},
      {{"--headless", "stray"}, "unknown option stray"},
      {{"--fps", "7", "--fps", "0"}, "--fps takes a whole number from 1 to 1000"},
  };
  for (const auto& c : cases) {
    try {
      // The result is dropped on purpose: the row passes by throwing.
      Parse(c.args);
      ADD_FAILURE() << c.args[0] << " accepted";
    } catch (const std::invalid_argument& e) {
      // A search for part of the message lets most rows give just its beginning.
      EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << e.what();
    }
  }
}

TEST(Options, HelpDescribesEveryOptionOnItsLine) {
  const std::string usage = app::Usage();
  for (const char* name : {"--headless", "--validate", "--screenshot", "--frames", "--demo", "--bot", "--seconds",
                           "--seed", "--fps", "--input", "--report", "--data-dir", "--assets", "--scene", "--debug",
                           "--safe-area", "--verbose", "--version", "--help"}) {
    // The two spaces in front and the one behind match an option at the start of its own entry,
    // not a mention of it with a single space inside another description.
    const size_t at = usage.find(std::string("  ") + name + " ");
    ASSERT_NE(at, std::string::npos) << name;
    const std::string line = usage.substr(at, usage.find('\n', at) - at);
    // The indent and the longest name, --screenshot, take 14 characters, so a line above 30 must
    // hold some text of its own.
    EXPECT_GT(line.size(), 30u) << "no description: " << line;
  }
}

}  // namespace
