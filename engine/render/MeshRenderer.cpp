#include "engine/render/MeshRenderer.h"

#include <map>
#include <tuple>

#include "engine/FieldCodecs.h"
#include "engine/render/PrimitiveMesh.h"

namespace engine {

void MeshRenderer::Reflect(Fields<MeshRenderer>& f) {
  f.Field("primitive", &MeshRenderer::primitive)
      .Field("size", &MeshRenderer::size)
      .Field("color", &MeshRenderer::color)
      .Field("shader", &MeshRenderer::shader)
      .Field("castShadows", &MeshRenderer::castShadows);
}

namespace {
std::shared_ptr<Mesh> BuildPrimitive(const std::string& name, const Vector3& s) {
  if (name == "cube") return std::make_shared<Mesh>(PrimitiveMesh::Cube(s));
  if (name == "quad") return std::make_shared<Mesh>(PrimitiveMesh::Quad(s.x, s.y));
  if (name == "sphere") return std::make_shared<Mesh>(PrimitiveMesh::Sphere(0.5f * s.x));
  if (name == "cylinder") return std::make_shared<Mesh>(PrimitiveMesh::Cylinder(0.5f * s.x, s.y));
  if (name == "capsule") return std::make_shared<Mesh>(PrimitiveMesh::Capsule(0.5f * s.x, s.y));
  throw std::invalid_argument("unknown primitive \"" + name + "\"; use cube, quad, sphere, cylinder or capsule");
}

// Every renderer of the same primitive and size shares one mesh.
std::shared_ptr<Mesh> SharedPrimitive(const std::string& name, const Vector3& s) {
  static std::map<std::tuple<std::string, float, float, float>, std::weak_ptr<Mesh>> cache;
  std::weak_ptr<Mesh>& slot = cache[{name, s.x, s.y, s.z}];
  if (std::shared_ptr<Mesh> mesh = slot.lock()) return mesh;
  std::shared_ptr<Mesh> mesh = BuildPrimitive(name, s);
  slot = mesh;
  return mesh;
}
// The primitive at unit size and the scale that gives it `s`, for the shapes
// whose size is a plain scale (a capsule's caps stay round, so it has none).
// Sizes at or below zero would mirror or flatten the shape: none either.
bool UnitPrimitive(const std::string& name, const Vector3& s, std::shared_ptr<Mesh>& unit, Vector3& scale) {
  if (!(s.x > 0 && s.y > 0 && s.z > 0)) return false;
  if (name == "cube") scale = s;
  else if (name == "quad") scale = Vector3(s.x, s.y, 1);
  else if (name == "sphere") scale = Vector3(s.x);
  else if (name == "cylinder") scale = Vector3(s.x, s.y, s.x);
  else return false;
  unit = SharedPrimitive(name, Vector3(1));
  return true;
}
}  // namespace

const Mesh* MeshRenderer::unitMesh() const { return mesh && mesh == primitiveMesh_ ? unitMesh_.get() : nullptr; }

void MeshRenderer::Awake() {
  if (!primitive.empty() && !mesh) {
    mesh = SharedPrimitive(primitive, size);
    primitiveMesh_ = mesh;
    if (!UnitPrimitive(primitive, size, unitMesh_, unitScale_)) unitMesh_.reset();
  }
  if (!sharedMaterial) {
    sharedMaterial = std::make_shared<Material>(shader);
    sharedMaterial->color = color;
    ownsMaterial_ = true;
  }
}

Material* MeshRenderer::material() {
  if (!sharedMaterial) sharedMaterial = std::make_shared<Material>(shader);
  if (!ownsMaterial_) {
    sharedMaterial = sharedMaterial->Clone();
    ownsMaterial_ = true;
  }
  return sharedMaterial.get();
}

}  // namespace engine
