// Every component type the shipped scenes and templates name is in the
// game's registry. The libraries are plain archives, so a type its library
// does not list in RegisterComponents() is unknown to every scene file.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <filesystem>
#include <fstream>
#include <map>
#include <string>

#include "app/GameComponents.h"
#include "engine/Reflect.h"

namespace {

// type -> the first file that names it
void CollectTypes(const nlohmann::json& j, const std::string& file, std::map<std::string, std::string>& types) {
  if (j.is_array()) {
    for (const auto& v : j) CollectTypes(v, file, types);
    return;
  }
  if (!j.is_object()) return;
  if (auto c = j.find("components"); c != j.end() && c->is_array())
    for (const auto& comp : *c)
      if (auto t = comp.find("type"); comp.is_object() && t != comp.end() && t->is_string())
        types.emplace(t->get<std::string>(), file);
  for (const auto& [key, value] : j.items()) CollectTypes(value, file, types);
}

TEST(GameComponents, RegistryHoldsEveryTypeTheShippedFilesName) {
  app::RegisterGameComponents();
  std::map<std::string, std::string> types;
  for (const char* folder : {"scenes", "templates"})
    for (const auto& e : std::filesystem::directory_iterator(std::filesystem::path(CROWDIG_ASSET_DIR) / folder)) {
      if (e.path().extension() != ".json") continue;
      std::ifstream in(e.path());
      CollectTypes(nlohmann::json::parse(in), std::string(folder) + "/" + e.path().filename().string(), types);
    }
  // The walk itself: the game scene alone names dozens of types.
  ASSERT_GT(types.size(), 30u) << "found too few component types; has the scene file layout changed?";
  for (const auto& [type, file] : types)
    EXPECT_NE(engine::ComponentRegistry::Find(type), nullptr)
        << file << " names component \"" << type << "\", which no library registers; list it in that library's RegisterComponents()";
}

}  // namespace
