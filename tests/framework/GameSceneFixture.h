#pragma once
// Runs the authored test scenes (scenes/boot.json, scenes/game.json) in a
// world of their own, with a fresh data directory and preference store per
// test. Tests patch the game scene's JSON before Open() to vary the levels,
// the cycles or the menu wiring.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/Log.h"
#include "engine/Paths.h"
#include "engine/Prefs.h"
#include "engine/Random.h"
#include "engine/World.h"
#include "framework/DataManager.h"
#include "framework/GameManager.h"
#include "framework/LevelManager.h"
#include "framework/MenuManager.h"

namespace crowdig_test {

namespace fs = std::filesystem;
using engine::Json;

inline Json ReadJson(const fs::path& p) {
  std::ifstream in(p);
  if (!in) throw std::runtime_error("cannot open " + p.string());
  return Json::parse(in);
}

// The entry of the object at `path` ("Game/LevelManager") in a scene file.
inline Json& SceneObject(Json& scene, const std::string& path) {
  Json* list = &scene["objects"];
  Json* found = nullptr;
  size_t start = 0;
  while (true) {
    const size_t slash = path.find('/', start);
    const std::string name = path.substr(start, slash == std::string::npos ? std::string::npos : slash - start);
    found = nullptr;
    for (Json& o : *list)
      if (o.value("name", "") == name) found = &o;
    if (!found) throw std::runtime_error("test scene has no object " + path);
    if (slash == std::string::npos) return *found;
    list = &(*found)["children"];
    start = slash + 1;
  }
}

inline Json& SceneComponent(Json& scene, const std::string& path, const std::string& type) {
  for (Json& c : SceneObject(scene, path)["components"])
    if (c["type"] == type) return c;
  throw std::runtime_error("test scene object " + path + " has no " + type);
}

class GameSceneTest : public ::testing::Test {
 protected:
  static constexpr int kBootScene = 0;
  static constexpr int kGameScene = 1;
  static constexpr float kFrame = 0.25f;  // exact in binary, so game times add up exactly

  void SetUp() override {
    std::string pattern = (fs::temp_directory_path() / "crowdig-game-XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    dir_ = pattern;
    fs::create_directories(dir_ / "data");
    engine::Paths::SetDataDir((dir_ / "data").string());
    ASSERT_TRUE(engine::Prefs::Open((dir_ / "data" / "prefs.sqlite3").string()));
    engine::Log::SetQuiet(true);
    engine::Log::ClearCaptured();
    engine::Random::InitState(1234);
    const fs::path authored = fs::path(__FILE__).parent_path() / "scenes";
    boot_ = ReadJson(authored / "boot.json");
    scene_ = ReadJson(authored / "game.json");
  }
  void TearDown() override {
    world_.reset();
    engine::Prefs::Close();
    engine::Paths::SetDataDir("");
    fs::remove_all(dir_);
  }

  // ---- scene patches, before Open ----
  Json& levelManagerJson() { return SceneComponent(scene_, "Game/LevelManager", "LevelManager"); }
  Json& gameManagerJson() { return SceneComponent(scene_, "Game/GameManager", "GameManager"); }
  Json& menuManagerJson() { return SceneComponent(scene_, "Canvas", "MenuManager"); }
  // One level object per target score, named Level1, Level2, ...
  void SetLevels(const std::vector<int>& targets) {
    Json& kids = SceneObject(scene_, "Game/Levels")["children"];
    kids = Json::array();
    for (size_t i = 0; i < targets.size(); ++i)
      kids.push_back({{"name", "Level" + std::to_string(i + 1)},
                      {"active", false},
                      {"components", Json::array({{{"type", "LevelConfig"}, {"targetScore", targets[i]}}})}});
  }
  void SetCycles(int cycleLength, const std::vector<std::vector<int>>& lists) {
    Json& j = levelManagerJson();
    j["cycleLength"] = cycleLength;
    j["levelCycleData"] = Json::array();
    for (size_t k = 0; k < lists.size(); ++k)
      j["levelCycleData"].push_back({{"cycleName", "Authored" + std::to_string(k)}, {"levelNumbers", lists[k]}});
  }

  // ---- running ----
  void Open(int sceneIndex = kGameScene) {
    const fs::path assets = dir_ / "assets";
    fs::create_directories(assets / "scenes");
    std::ofstream(assets / "scenes" / "boot.json") << boot_.dump(1);
    std::ofstream(assets / "scenes" / "game.json") << scene_.dump(1);
    world_.reset();
    world_ = std::make_unique<engine::World>(assets.string());
    world_->SetSceneList({"scenes/boot.json", "scenes/game.json"});
    world_->LoadSceneNow(sceneIndex);
  }
  // A new run of the app: only the stored profile and preferences carry over.
  void Restart() { Open(); }
  void Frame(float dt = kFrame) { world_->Tick(dt); }
  void RunFor(float seconds) {
    for (float t = 0; t < seconds; t += kFrame) Frame();
  }
  // What the win and fail views' buttons do: the load lands at the end of the
  // frame and the new instance starts on the next.
  void Reload() {
    gm().ReloadScene();
    Frame();
    Frame();
  }
  // One attempt from a fresh scene instance to a booked win.
  void WinAndReload() {
    gm().StartGameAtCurrentLevel();
    gm().WinGameAtCurrentLevel();
    Reload();
  }

  Framework::GameManager& gm() {
    if (Framework::GameManager* g = Framework::GameManager::Instance()) return *g;
    throw std::runtime_error("no GameManager in the loaded scenes");
  }
  // The profile in memory, changed without a save: sets up what a later step
  // must (or must not) save.
  Framework::PlayerGameProfile& EditProfile() { return Framework::ProfileStoreTestAccess::Edit(gm().profile()); }
  Framework::LevelManager& lm() { return *gm().LevelManager(); }
  Framework::MenuManager& mm() { return *gm().MenuManager(); }
  engine::GameObject& Object(const std::string& path) {
    if (engine::GameObject* g = world_->FindByPath(path)) return *g;
    throw std::runtime_error("no object " + path);
  }
  std::string Label(const engine::Ref<engine::Text>& t) { return t ? t->text : "<unset>"; }
  std::string CurrentLevelName() { return lm().current ? lm().current->gameObject().name() : "<none>"; }

  static std::optional<Framework::PlayerGameProfile> Stored() { return Framework::DataManager::PlayerGameProfileData(); }
  static void Store(const Framework::PlayerGameProfile& p) { Framework::DataManager::SetPlayerGameProfileData(p); }
  static bool Logged(engine::LogLevel level, const std::string& part) {
    for (const engine::Log::Entry& e : engine::Log::All())
      if (e.level == level && e.text.find(part) != std::string::npos) return true;
    return false;
  }
  static std::vector<std::string> Errors() {
    std::vector<std::string> out;
    for (const engine::Log::Entry& e : engine::Log::Captured())
      if (e.level == engine::LogLevel::Error) out.push_back(e.text);
    return out;
  }

  fs::path dir_;
  Json boot_, scene_;
  std::unique_ptr<engine::World> world_;
};

}  // namespace crowdig_test
