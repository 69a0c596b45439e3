#pragma once
// Where the game keeps what must survive a restart: the preference store, the
// log and the optional save files. One directory per user and device.
#include <string>

namespace engine {

class Paths {
 public:
  // The persistent data directory, created when missing, without a trailing
  // separator. Chosen in this order: SetDataDir, $CROWDIG_DATA_DIR, the
  // platform's per-user preference folder.
  static std::string DataDir();
  // Overrides the data directory for this run (the runner's --data-dir,
  // tests); an empty path goes back to the default.
  static void SetDataDir(const std::string& path);
  // a and b with one platform separator between them.
  static std::string Join(const std::string& a, const std::string& b);
  static constexpr char kSeparator =
#ifdef _WIN32
      '\\';
#else
      '/';
#endif
};

}  // namespace engine
