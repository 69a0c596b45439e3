#include "engine/render/MeshRenderer.h"

#include "engine/render/PrimitiveMesh.h"

namespace engine {

namespace {
std::shared_ptr<Mesh> BuildPrimitive(const std::string& name, const Vector3& s) {
  if (name == "cube") return std::make_shared<Mesh>(PrimitiveMesh::Cube(s));
  if (name == "quad") return std::make_shared<Mesh>(PrimitiveMesh::Quad(s.x, s.y));
  if (name == "sphere") return std::make_shared<Mesh>(PrimitiveMesh::Sphere(0.5f * s.x));
  if (name == "cylinder") return std::make_shared<Mesh>(PrimitiveMesh::Cylinder(0.5f * s.x, s.y));
  if (name == "capsule") return std::make_shared<Mesh>(PrimitiveMesh::Capsule(0.5f * s.x, s.y));
  throw std::invalid_argument("unknown primitive \"" + name + "\"; use cube, quad, sphere, cylinder or capsule");
}
}  // namespace

void MeshRenderer::Awake() {
  if (!primitive.empty() && !mesh) mesh = BuildPrimitive(primitive, size);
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
