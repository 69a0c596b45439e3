/*
 * Moves the vertices of a private mesh copy along straight lines from their original positions to
 * the target vertices with the same index. Start makes the copy and snapshots both meshes, then
 * blends once if isStatic is set; otherwise Update blends on each call. Every blend is computed
 * from the snapshots and not from the last result, so moving Weight back and forth builds up no
 * drift.
 */
#include "presentation/SimpleBlendShape.h"

#include "engine/FieldCodecs.h"
#include "engine/Log.h"
#include "engine/render/MeshRenderer.h"

void SimpleBlendShape::Reflect(engine::Fields<SimpleBlendShape>& f) {
  f.Field("isStatic", &SimpleBlendShape::isStatic)
      .Field("targetMeshObject", &SimpleBlendShape::targetMeshObject).Required("point it at an object with the target mesh")
      .Field("Weight", &SimpleBlendShape::Weight);
}

void SimpleBlendShape::Start() {
  auto* own = GetComponent<engine::MeshRenderer>();
  auto* target = targetMeshObject ? targetMeshObject->GetComponent<engine::MeshRenderer>() : nullptr;
  const std::string where = "SimpleBlendShape on " + gameObject().Path() + ": ";
  if (!own || !own->mesh || !target || !target->mesh) {
    engine::Log::Error(where + "needs a mesh on its own object and on targetMeshObject; give both a MeshRenderer with a mesh");
    SetEnabled(false);
    return;
  }
  // Our own copy: a primitive mesh may be shared with other objects.
  deformingMesh = std::make_shared<engine::Mesh>(*own->mesh);
  deformingMesh->frequentUpdates = !isStatic;
  own->mesh = deformingMesh;
  targetsMesh = target->mesh;
  originalVertices = deformingMesh->vertices;
  originalnormals = deformingMesh->normals;
  // A mesh with fewer normals than vertices gets zeros for the rest, so originalnormals[i] is
  // valid for every vertex index.
  originalnormals.resize(originalVertices.size(), engine::Vector3(0));
  displacedVertices.assign(originalVertices.size(), engine::Vector3(0));
  diplacednormals.assign(originalVertices.size(), engine::Vector3(0));
  targetVetricies = targetsMesh->vertices;
  targetNormals = targetsMesh->normals;
  // blendshapes() indexes the target arrays by this mesh's vertex count, so shorter arrays would
  // be read past their end. Extra target entries are ignored: 24 vertices here and 30 there uses
  // the first 24.
  if (targetVetricies.size() < originalVertices.size() || targetNormals.size() < originalVertices.size()) {
    engine::Log::Error(where + "the mesh of " + targetMeshObject->Path() + " has " +
                       std::to_string(targetVetricies.size()) + " vertices and " + std::to_string(targetNormals.size()) +
                       " normals, fewer than the " + std::to_string(originalVertices.size()) +
                       " of this mesh; point targetMeshObject at a matching mesh");
    // Update does nothing while this pointer is null.
    deformingMesh.reset();
    SetEnabled(false);
    return;
  }
  displacedVertices = originalVertices;
  if (isStatic) blendshapes();
}

void SimpleBlendShape::Update() {
  if (!isStatic && deformingMesh) blendshapes();
}

void SimpleBlendShape::blendshapes() {
  const float w = Weight;
  for (size_t i = 0; i < originalVertices.size(); ++i) {
    // With original x 2, target x 6 and Weight 0.25, distx is 1 and new_x is 3; Weight 1.5 gives
    // 8, past the target.
    distx = (targetVetricies[i].x - originalVertices[i].x) * w;
    disty = (targetVetricies[i].y - originalVertices[i].y) * w;
    distz = (targetVetricies[i].z - originalVertices[i].z) * w;
    // Normals are a weighted sum, not an offset: own (1, 0, 0) and target (0, 1, 0) at weight 0.5
    // give (0.5, 0.5, 0), about 0.71 long.
    norx = targetNormals[i].x * w;
    nory = targetNormals[i].y * w;
    norz = targetNormals[i].z * w;
    newnorms = engine::Vector3(norx, nory, norz);
    new_x = originalVertices[i].x + distx;
    new_y = originalVertices[i].y + disty;
    new_z = originalVertices[i].z + distz;
    newvertPos = engine::Vector3(new_x, new_y, new_z);
    displacedVertices[i] = newvertPos;
    diplacednormals[i] = newnorms + originalnormals[i] * (1 - w);  // left unnormalised
  }
  deformingMesh->vertices = displacedVertices;
  deformingMesh->normals = diplacednormals;
  deformingMesh->Touch();
}

void SimpleBlendShape::CollectSceneProblems(std::vector<std::string>& problems) const {
  const std::string where = "SimpleBlendShape on " + gameObject().Path() + ": ";
  if (!GetComponent<engine::MeshRenderer>()) problems.push_back(where + "needs a MeshRenderer on the same object");
  if (targetMeshObject && !targetMeshObject->GetComponent<engine::MeshRenderer>())
    problems.push_back(where + "targetMeshObject " + targetMeshObject->Path() + " has no MeshRenderer");
}
