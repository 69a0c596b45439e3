// Without a display the game says what to run instead and exits, rather than
// playing in a window nobody can see.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <string>

namespace {

struct Result {
  int exitCode = -1;
  std::string output;
};

// Runs the game with no display variables but `env`; `timeout` only keeps a
// game that wrongly plays on from hanging the suite.
Result RunWithoutDisplay(const std::string& env, const std::filesystem::path& dataDir) {
  const std::string cmd = "env -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER " + env +
                          " timeout -k 5 120 '" CROWDIG_EXE "' --data-dir '" + dataDir.string() + "' 2>&1";
  Result r;
  FILE* p = ::popen(cmd.c_str(), "r");
  if (!p) return r;
  char buf[512];
  for (size_t n; (n = std::fread(buf, 1, sizeof buf, p)) > 0;) r.output.append(buf, n);
  const int status = ::pclose(p);
  if (WIFEXITED(status)) r.exitCode = WEXITSTATUS(status);
  return r;
}

TEST(NoDisplay, TheGameSaysWhatToRunAndExits) {
  struct Case {
    const char* what;
    const char* env;
  };
  const Case cases[] = {
      {"nothing set: SDL would pick its offscreen driver", ""},
      {"DISPLAY names no running server", "DISPLAY=:4242"},
      {"X11 asked for, none there", "SDL_VIDEODRIVER=x11"},
      {"the dummy driver asked for", "SDL_VIDEODRIVER=dummy"},
  };
  const auto dataDir = std::filesystem::temp_directory_path() / ("crowdig_no_display_" + std::to_string(::getpid()));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const Result r = RunWithoutDisplay(c.env, dataDir);
    ASSERT_NE(r.exitCode, 124) << "still playing after two minutes, in a window nobody can see";
    EXPECT_EQ(r.exitCode, 3) << r.output;
    EXPECT_NE(r.output.find("no display"), std::string::npos) << r.output;
    EXPECT_NE(r.output.find("--headless"), std::string::npos) << "names what to run instead:\n" << r.output;
    EXPECT_NE(r.output.find("DISPLAY"), std::string::npos) << r.output;
  }
  std::filesystem::remove_all(dataDir);
}

}  // namespace
