/*
 * Answers from the loaded shaders, then from the remembered failures, and reads the folder only
 * for a name found in neither.
 */
#include "engine/render/ShaderLibrary.h"

#include <cstdio>

namespace engine {

Shader* ShaderLibrary::Get(const std::string& name, std::string* error) {
  if (auto it = shaders_.find(name); it != shaders_.end()) return it->second.get();
  if (auto it = errors_.find(name); it != errors_.end()) {
    if (error) *error = it->second;
    return nullptr;
  }
  std::string why;
  std::unique_ptr<Shader> shader = Shader::Load(dir_, name, &why);
  if (!shader) {
    std::fprintf(stderr, "error: %s\n", why.c_str());
    errors_[name] = why;
    if (error) *error = why;
    return nullptr;
  }
  // The map keeps ownership; the returned pointer is good until Clear or the library's end.
  return (shaders_[name] = std::move(shader)).get();
}

}  // namespace engine
