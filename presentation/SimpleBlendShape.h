#pragma once
// Blends its object's mesh toward another object's mesh by a weight: 0 keeps
// its own shape, 1 gives the target's. The target must list at least as many
// vertices and normals, in the same order.
#include <memory>
#include <vector>

#include "engine/Component.h"
#include "engine/GameObject.h"
#include "engine/Math.h"
#include "engine/Mesh.h"
#include "engine/Object.h"
#include "engine/Reflect.h"

class SimpleBlendShape : public engine::Component {
 public:
  bool isStatic = false;  // blend once at start only
  engine::Ref<engine::GameObject> targetMeshObject;
  float Weight = 0;  // not clamped: outside 0..1 extrapolates

  static void Reflect(engine::Fields<SimpleBlendShape>& f);

  // Taken on the first frame.
  std::shared_ptr<engine::Mesh> deformingMesh;  // this object's own copy
  std::shared_ptr<engine::Mesh> targetsMesh;
  float new_x = 0, new_y = 0, new_z = 0;
  float newnorx = 0, newnory = 0, newnorz = 0;
  float distx = 0, disty = 0, distz = 0;
  float norx = 0, nory = 0, norz = 0;
  std::vector<engine::Vector3> originalVertices;
  std::vector<engine::Vector3> displacedVertices;
  std::vector<engine::Vector3> originalnormals;
  std::vector<engine::Vector3> diplacednormals;
  std::vector<engine::Vector3> targetVetricies;
  std::vector<engine::Vector3> targetNormals;
  engine::Vector3 newvertPos{0};
  engine::Vector3 newnorms{0};

  void Start() override;
  void Update() override;
  void CollectSceneProblems(std::vector<std::string>& problems) const override;

  void blendshapes();
};
