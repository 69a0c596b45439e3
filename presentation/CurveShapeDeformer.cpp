/*
 * Bends a mesh by pushing each vertex along one axis, by a curve of its height. Start takes a
 * private copy of the mesh, the original vertices and the height range; CurveUP then rebuilds all
 * positions from these, once for a static object and otherwise on every fixed step. Start leaves
 * early, with the component disabled, when there is no mesh or no height.
 */
#include "presentation/CurveShapeDeformer.h"

#include "engine/FieldCodecs.h"
#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/render/MeshRenderer.h"

void CurveShapeDeformer::Reflect(engine::Fields<CurveShapeDeformer>& f) {
  f.Field("DeformAxis", &CurveShapeDeformer::DeformAxis)
      .Field("Refinecurve", &CurveShapeDeformer::Refinecurve)
      .Field("Multiplier", &CurveShapeDeformer::Multiplier)
      .Field("RecalculateNormals", &CurveShapeDeformer::RecalculateNormals)
      .Field("isStatic", &CurveShapeDeformer::isStatic);
}

void CurveShapeDeformer::Start() {
  // The default pushes nothing at the bottom and 0.5 at the top, times Multiplier.
  if (Refinecurve.length() == 0) Refinecurve = AnimationCurve::Flat({{0, 0}, {1, 0.5f}});
  auto* mr = GetComponent<engine::MeshRenderer>();
  if (!mr || !mr->mesh) {
    engine::Log::Error("CurveShapeDeformer on " + gameObject().Path() +
                       ": the object has no mesh to bend; give its MeshRenderer a primitive or a mesh");
    SetEnabled(false);
    return;
  }
  // Our own copy: a primitive mesh may be shared with other objects.
  deformingMesh = std::make_shared<engine::Mesh>(*mr->mesh);
  deformingMesh->frequentUpdates = !isStatic;
  mr->mesh = deformingMesh;
  originalVertices = deformingMesh->vertices;
  displacedVertices.assign(originalVertices.size(), engine::Vector3(0));
  for (size_t i = 0; i < originalVertices.size(); ++i) {
    displacedVertices[i] = originalVertices[i];
    // Both bounds begin at 0, so the range includes height 0 even if the mesh does not: a mesh
    // from y = 2 to 3 gets the range 0 to 3, and its lowest vertices a height of about 0.67.
    if (originalVertices[i].y < smallestY) smallestY = originalVertices[i].y;
    if (originalVertices[i].y > largestY) largestY = originalVertices[i].y;
  }
  // CurveUP divides by this difference, so it must not run when it is 0.
  if (largestY - smallestY == 0) {
    engine::Log::Error("CurveShapeDeformer on " + gameObject().Path() +
                       ": every vertex of the mesh is at height 0, so there is no height to bend by; use a mesh with height");
    SetEnabled(false);
    return;
  }
  CurveUP();
}

void CurveShapeDeformer::FixedUpdate() {
  if (!isStatic && deformingMesh) CurveUP();
}

void CurveShapeDeformer::CurveUP() {
  const int axis = static_cast<int>(DeformAxis);
  for (size_t i = 0; i < originalVertices.size(); ++i) {
    engine::Vector3 v = originalVertices[i];
    // With a range of -0.5 to 0.5 a vertex at y = 0 has h = 0.5; the default curve gives 0.25
    // there, and a Multiplier of 2 pushes it by 0.5.
    const float h = (v.y - smallestY) / (largestY - smallestY);  // height on y whatever the axis
    v[axis] += Refinecurve.Evaluate(h) * Multiplier;
    displacedVertices[i] = v;
  }
  deformingMesh->vertices = displacedVertices;
  if (RecalculateNormals) deformingMesh->RecalculateNormals();
  // Comes last, once positions and normals are both in place.
  deformingMesh->Touch();
}

// A renderer without a mesh passes here and is reported by Start.
void CurveShapeDeformer::CollectSceneProblems(std::vector<std::string>& problems) const {
  const std::string where = "CurveShapeDeformer on " + gameObject().Path() + ": ";
  if (!GetComponent<engine::MeshRenderer>()) problems.push_back(where + "needs a MeshRenderer on the same object");
  if (const std::string p = Refinecurve.Problem(); !p.empty()) problems.push_back(where + "Refinecurve: " + p);
}
