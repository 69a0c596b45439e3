#pragma once
// Where the game keeps what must survive a restart: the preference store, the
// log and the optional save files. One directory per user and device.
#include <string>

namespace engine {

class Paths {
 public:
  // The persistent data directory, created when missing, without a trailing
  // separator. Chosen in this order: SetDataDir, $CROWDIG_DATA_DIR, the
  // platform's per-user preference folder (<XDG data>/crowdig on Linux,
  // ~/.local/share/crowdig when XDG_DATA_HOME is unset or empty).
  static std::string DataDir();
  // Overrides the data directory for this run (the runner's --data-dir,
  // tests); an empty path goes back to the default.
  static void SetDataDir(const std::string& path);
  // A read-only folder the game ships (assets, shaders, fonts). An installed
  // game keeps them in <folder of the executable>/<CROWDIG_DATA_FROM_BIN>/<name>
  // (../share/crowdig/<name>), so a moved prefix still finds them; otherwise
  // `builtIn`, the build's own location, so the game runs from its build
  // folder. Empty when neither exists. CROWDIG_IGNORE_BUILTIN_DATA=1 drops the
  // built-in fallback: the install test proves with it that an installed
  // game needs nothing from the source tree.
  static std::string DataFolder(const std::string& name, const std::string& builtIn);
  // Where DataFolder looks first for `name`, for messages that say where the
  // data should be.
  static std::string InstalledDataFolder(const std::string& name);
  // The game's assets (--assets overrides through SetAssetDir) and shaders.
  static std::string AssetDir();
  static void SetAssetDir(const std::string& path);
  static std::string ShaderDir();
  // Earlier builds kept the data one folder too deep (<data>/crowdig/); moves
  // what is there up into `dataDir` unless a file of the same name is already
  // there, in which case the old folder is left as it is and a warning names
  // it. True when `dataDir` holds no doubled folder afterwards.
  static bool MoveDoubledDataFolder(const std::string& dataDir);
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
