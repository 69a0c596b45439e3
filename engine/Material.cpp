/*
 * Typed reads of a material's property map: a getter returns the stored value only when the key
 * exists and holds exactly the requested type, otherwise the fallback, or null for a texture.
 */
#include "engine/Material.h"

namespace engine {

namespace {
template <class T>
const T* Find(const std::map<std::string, MaterialProperty>& props, const std::string& key) {
  auto it = props.find(key);
  if (it == props.end()) return nullptr;
  // Null on a type mismatch too, so GetFloat on a key set with SetColor gives the fallback.
  return std::get_if<T>(&it->second.value);
}
}  // namespace

float Material::GetFloat(const std::string& key, float fallback) const {
  const float* v = Find<float>(props_, key);
  return v ? *v : fallback;
}
Color Material::GetColor(const std::string& key, Color fallback) const {
  const Color* v = Find<Color>(props_, key);
  return v ? *v : fallback;
}
Vector4 Material::GetVector(const std::string& key, Vector4 fallback) const {
  const Vector4* v = Find<Vector4>(props_, key);
  return v ? *v : fallback;
}
std::shared_ptr<Texture> Material::GetTexture(const std::string& key) const {
  const auto* v = Find<std::shared_ptr<Texture>>(props_, key);
  return v ? *v : nullptr;
}

}  // namespace engine
