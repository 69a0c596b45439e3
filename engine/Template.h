#pragma once
// A template object: the JSON of one object tree, read from its own file
// under assets/templates/, validated once and copied by World::Instantiate.
#include <string>

#include <nlohmann/json.hpp>

#include "engine/Reflect.h"

namespace engine {

class Template {
 public:
  Template(std::string file, Json root) : file_(std::move(file)), root_(std::move(root)) {}
  const std::string& file() const { return file_; }
  const Json& root() const { return root_; }
  std::string name() const { return root_.value("name", std::string("Template")); }

 private:
  std::string file_;
  Json root_;
};

}  // namespace engine
