#pragma once
// Shows a mesh with a material at its object's placement. Scenes either name
// a primitive ("cube", "quad", "sphere", "cylinder", "capsule") with a size
// and colour, or code sets `mesh` and the material directly. Pure data: the
// scene renderer draws it, headless runs just keep it. A primitive's mesh is
// shared by every renderer of the same primitive and size (instanced
// together): code that reshapes one copies it first, as the deformers do.
#include <memory>
#include <string>

#include "engine/Component.h"
#include "engine/Material.h"
#include "engine/Mesh.h"
#include "engine/Reflect.h"

namespace engine {

class MeshRenderer : public Component {
 public:
  std::string primitive;  // empty: code supplies the mesh
  Vector3 size{1};
  Color color = Color::White();
  std::string shader = "lit";
  bool castShadows = true;
  static void Reflect(Fields<MeshRenderer>& f);

  std::shared_ptr<Mesh> mesh;
  // Shared between every renderer that was given it.
  std::shared_ptr<Material> sharedMaterial;
  // This object's own copy, made on first use, so a tint stays on this object.
  Material* material();
  // The same shape as `mesh` drawn from a unit-size primitive scaled by
  // unitScale(), so props of every size share one instanced draw. Null for a
  // capsule, a mesh code supplied or replaced, or a size not above zero.
  const Mesh* unitMesh() const;
  Vector3 unitScale() const { return unitScale_; }

  void Awake() override;

 private:
  bool ownsMaterial_ = false;
  std::shared_ptr<Mesh> primitiveMesh_, unitMesh_;
  Vector3 unitScale_{1};
};

}  // namespace engine
