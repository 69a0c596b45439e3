#pragma once
// CPU side of a material: a shader name (a file pair under shaders/) and named
// properties. Components that tint or mask one object take a copy (Clone) so
// the shared material stays as authored.
#include <map>
#include <memory>
#include <string>
#include <variant>

#include "engine/Math.h"

namespace engine {

class Texture;  // GPU or CPU image, defined by the render layer

struct MaterialProperty {
  std::variant<float, Color, Vector4, std::shared_ptr<Texture>> value;
};

class Material {
 public:
  Material() = default;
  explicit Material(std::string shaderName) : shader(std::move(shaderName)) {}

  std::string name;
  std::string shader;  // e.g. "face" loads shaders/face.vert + shaders/face.frag
  Color color = Color::White();
  int renderQueue = 2000;

  void SetFloat(const std::string& key, float v) { props_[key].value = v; ++version_; }
  void SetColor(const std::string& key, Color c) { props_[key].value = c; ++version_; }
  void SetVector(const std::string& key, Vector4 v) { props_[key].value = v; ++version_; }
  void SetTexture(const std::string& key, std::shared_ptr<Texture> t) { props_[key].value = std::move(t); ++version_; }

  bool HasProperty(const std::string& key) const { return props_.count(key) != 0; }
  float GetFloat(const std::string& key, float fallback = 0) const;
  Color GetColor(const std::string& key, Color fallback = Color::White()) const;
  Vector4 GetVector(const std::string& key, Vector4 fallback = Vector4(0)) const;
  std::shared_ptr<Texture> GetTexture(const std::string& key) const;
  const std::map<std::string, MaterialProperty>& properties() const { return props_; }

  std::shared_ptr<Material> Clone() const { return std::make_shared<Material>(*this); }
  uint64_t version() const { return version_; }

 private:
  std::map<std::string, MaterialProperty> props_;
  uint64_t version_ = 1;
};

}  // namespace engine
