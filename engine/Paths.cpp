#include "engine/Paths.h"

#include <SDL.h>

#include <cstdlib>
#include <filesystem>
#include <system_error>
#include <vector>

#include "engine/Log.h"

namespace engine {

namespace {

std::string& Override() {
  static std::string path;
  return path;
}

std::string& AssetOverride() {
  static std::string path;
  return path;
}

bool IsSeparator(char c) { return c == '/' || c == Paths::kSeparator; }

std::string WithoutTrailingSeparator(std::string p) {
  // Keep a lone "/" so the root stays a valid path.
  while (p.size() > 1 && IsSeparator(p.back())) p.pop_back();
  return p;
}

// SDL allocates a fresh string on every call and creates the folder; ask once.
const std::string& PlatformPrefPath() {
  static const std::string path = [] {
#if defined(__unix__) && !defined(__APPLE__)
    // An empty XDG_DATA_HOME counts as unset (the XDG rule); SDL would take
    // it for the root and write to /crowdig.
    if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && !*xdg) unsetenv("XDG_DATA_HOME");
#endif
    // No organisation folder: the data lives in <XDG data>/crowdig.
    char* p = SDL_GetPrefPath("", "crowdig");
    if (!p) {
      Log::Error(std::string("cannot find a per-user data folder (") + SDL_GetError() +
                 "); using ./crowdig-data instead. Set CROWDIG_DATA_DIR or pass --data-dir to choose one");
      return std::string("crowdig-data");
    }
    std::string s = WithoutTrailingSeparator(p);
    SDL_free(p);
    Paths::MoveDoubledDataFolder(s);
    return s;
  }();
  return path;
}

// The executable's folder; SDL allocates on every call, so ask once.
const std::string& BasePath() {
  static const std::string path = [] {
    char* p = SDL_GetBasePath();
    if (!p) return std::string();
    std::string s = WithoutTrailingSeparator(p);
    SDL_free(p);
    return s;
  }();
  return path;
}

bool IsDirectory(const std::string& p) {
  std::error_code ec;
  return !p.empty() && std::filesystem::is_directory(p, ec);
}

}  // namespace

std::string Paths::InstalledDataFolder(const std::string& name) {
  // Without a known executable folder there is no installed location.
  if (BasePath().empty()) return {};
  const std::filesystem::path p = std::filesystem::path(BasePath()) / CROWDIG_DATA_FROM_BIN / name;
  return p.lexically_normal().string();
}

std::string Paths::DataFolder(const std::string& name, const std::string& builtIn) {
  if (const std::string installed = InstalledDataFolder(name); IsDirectory(installed)) return installed;
  const char* ignore = std::getenv("CROWDIG_IGNORE_BUILTIN_DATA");
  if (ignore && std::string(ignore) == "1") return {};
  return IsDirectory(builtIn) ? builtIn : std::string();
}

std::string Paths::AssetDir() {
  if (!AssetOverride().empty()) return AssetOverride();
  return DataFolder("assets", CROWDIG_ASSET_DIR);
}

void Paths::SetAssetDir(const std::string& path) { AssetOverride() = WithoutTrailingSeparator(path); }

std::string Paths::ShaderDir() { return DataFolder("shaders", CROWDIG_SHADER_DIR); }

std::string Paths::DataDir() {
  std::string dir;
  if (!Override().empty()) {
    dir = Override();
  } else if (const char* env = std::getenv("CROWDIG_DATA_DIR"); env && *env) {
    dir = WithoutTrailingSeparator(env);
  } else {
    dir = PlatformPrefPath();
  }
  std::error_code ec;
  if (!std::filesystem::is_directory(dir, ec)) {
    std::filesystem::create_directories(dir, ec);
    if (ec)
      Log::Error("cannot create the data directory " + dir + " (" + ec.message() +
                 "); nothing will be saved. Make the folder writable or choose another with --data-dir");
  }
  return dir;
}

bool Paths::MoveDoubledDataFolder(const std::string& dataDir) {
  namespace fs = std::filesystem;
  const fs::path old = fs::path(dataDir) / "crowdig";
  std::error_code ec;
  // Nothing of the old layout here: the usual case.
  if (!fs::is_directory(old, ec)) return true;
  std::vector<fs::path> names;
  for (const fs::directory_entry& e : fs::directory_iterator(old, ec)) names.push_back(e.path().filename());
  // Check every name first so a clash moves nothing: the save and its
  // journal files must stay together.
  for (const fs::path& name : names) {
    if (fs::exists(fs::path(dataDir) / name, ec)) {
      Log::Warning("data from an earlier version is left in " + old.string() + ": " + name.string() +
                   " exists in both folders. Move the files you want to keep into " + dataDir + " by hand");
      return false;
    }
  }
  for (const fs::path& name : names) {
    fs::rename(old / name, fs::path(dataDir) / name, ec);
    if (ec) {
      Log::Warning("cannot move " + (old / name).string() + " into " + dataDir + " (" + ec.message() +
                   "); move it by hand to keep it");
      return false;
    }
  }
  fs::remove(old, ec);
  Log::Info("moved the data of an earlier version from " + old.string() + " to " + dataDir);
  return !ec;
}

void Paths::SetDataDir(const std::string& path) { Override() = WithoutTrailingSeparator(path); }

std::string Paths::Join(const std::string& a, const std::string& b) {
  if (a.empty()) return b;
  if (b.empty()) return a;
  if (IsSeparator(a.back())) return a + b;
  return a + kSeparator + b;
}

}  // namespace engine
