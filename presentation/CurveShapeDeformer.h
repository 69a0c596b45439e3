#pragma once
// Bends its object's mesh: every vertex is pushed along one axis by a curve
// of its height within the mesh. Each run starts from the vertices taken at
// start, so runs never accumulate.
#include <memory>
#include <vector>

#include "engine/Component.h"
#include "engine/Math.h"
#include "engine/Mesh.h"
#include "engine/Reflect.h"
#include "presentation/AnimationCurve.h"

class CurveShapeDeformer : public engine::Component {
 public:
  enum class Axis { X = 0, Y = 1, Z = 2 };

  Axis DeformAxis = Axis::Y;
  AnimationCurve Refinecurve;  // push by normalised height
  float Multiplier = 1;
  bool RecalculateNormals = false;
  bool isStatic = false;  // deform once at start only

  static void Reflect(engine::Fields<CurveShapeDeformer>& f);

  // Taken on the first frame.
  std::shared_ptr<engine::Mesh> deformingMesh;  // this object's own copy
  std::vector<engine::Vector3> originalVertices;
  std::vector<engine::Vector3> displacedVertices;
  float smallestY = 0;  // never above 0
  float largestY = 0;   // never below 0

  void Start() override;
  void FixedUpdate() override;
  void CollectSceneProblems(std::vector<std::string>& problems) const override;

  void CurveUP();
};

template <>
struct engine::EnumNames<CurveShapeDeformer::Axis> {
  static constexpr const char* names[] = {"X", "Y", "Z"};
};
