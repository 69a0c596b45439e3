#pragma once
// Shaders by name, loaded once per context from one folder. A shader that
// fails keeps its error (asked again, it answers null at once instead of
// recompiling and re-logging every frame).
#include <map>
#include <memory>
#include <string>

#include "engine/Paths.h"
#include "engine/render/Shader.h"

namespace engine {

class ShaderLibrary {
 public:
  explicit ShaderLibrary(std::string directory = Paths::ShaderDir()) : dir_(std::move(directory)) {}

  // The shader or null; *error gets the loader's message on failure.
  Shader* Get(const std::string& name, std::string* error = nullptr);
  const std::string& directory() const { return dir_; }
  void Clear() { shaders_.clear(); errors_.clear(); }
  // The first shader that failed to load, with its error; empty when none did.
  std::string FirstError() const { return errors_.empty() ? std::string() : errors_.begin()->second; }

 private:
  std::string dir_;
  std::map<std::string, std::unique_ptr<Shader>> shaders_;
  std::map<std::string, std::string> errors_;
};

}  // namespace engine
