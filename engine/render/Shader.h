#pragma once
// A GLSL ES 3.00 program per pass, built from shaders/<name>.vert and .frag.
// The loader prepends "#version 300 es" and "#define PASS_<n>", resolves
// `#include "file"` lines and reads "// @pass" state lines (shaders/README.md).
#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/Material.h"
#include "engine/render/PassState.h"

namespace engine {

class Texture;

class Shader {
 public:
  ~Shader();
  Shader(const Shader&) = delete;
  Shader& operator=(const Shader&) = delete;

  // Loads <dir>/<name>.vert and .frag; null with *error naming the file.
  static std::unique_ptr<Shader> Load(const std::string& dir, const std::string& name, std::string* error);
  // Same from texts; `dir` resolves includes, the names label errors.
  static std::unique_ptr<Shader> FromSource(const std::string& name, const std::string& vertexText,
                                            const std::string& fragmentText, const std::string& dir,
                                            std::string* error);

  const std::string& name() const { return name_; }
  int passCount() const { return static_cast<int>(passes_.size()); }
  const PassState& passState(int pass) const { return passes_[pass].state; }

  // Makes `pass` current (program and fixed-function state).
  void Use(int pass);
  // Uniform setters for the pass in use; false when the pass lacks the name.
  bool HasUniform(const std::string& uniform) const;
  bool SetFloat(const std::string& uniform, float v);
  bool SetVector(const std::string& uniform, const Vector4& v);
  bool SetMatrix(const std::string& uniform, const Matrix4& m);
  // Material properties become uniforms of the same name; `color` feeds
  // _Color and _BaseColor unless the material sets those itself. Samplers
  // with no texture get `fallback` (a white texel) so they never read stale units.
  void ApplyMaterial(const Material& material, Texture* fallback);

 private:
  struct Uniform {
    int location;
    uint32_t type;
  };
  struct Pass {
    uint32_t program = 0;
    PassState state;
    std::unordered_map<std::string, Uniform> uniforms;
  };
  Shader() = default;
  const Uniform* Find(const std::string& uniform) const;
  void SetFromVector(const Uniform& u, const Vector4& v);

  std::string name_;
  std::vector<Pass> passes_;
  int current_ = 0;
  uint64_t generation_ = 0;
};

}  // namespace engine
