/*
 * Gives each direct child a target scale made from its start scale and the effector's strength at
 * that child, then lets the shared child_effector helpers ease the child's local scale. Start
 * records the start scales, which every later physics step reads by child index.
 */
#include "presentation/ObjectScaleEffectorDeformer.h"

#include "engine/FieldCodecs.h"
#include "engine/Transform.h"
#include "presentation/ChildEffector.h"

void ObjectScaleEffectorDeformer::Reflect(engine::Fields<ObjectScaleEffectorDeformer>& f) {
  f.Field("ScaleX", &ObjectScaleEffectorDeformer::ScaleX)
      .Field("ScaleY", &ObjectScaleEffectorDeformer::ScaleY)
      .Field("ScaleZ", &ObjectScaleEffectorDeformer::ScaleZ)
      .Field("Effector", &ObjectScaleEffectorDeformer::Effector)
      .Field("UseAsMultiplier", &ObjectScaleEffectorDeformer::UseAsMultiplier);
}

void ObjectScaleEffectorDeformer::Start() {
  child_effector::FindEffector(*this, "ObjectScaleEffectorDeformer");
  child_effector::GatherChildren(*this);
  const auto& kids = transform().children();
  const size_t n = kids.size();
  // These arrays follow the order of children(), while TransformChanger indexes them by
  // originalObjects, so both lists must keep the same order and length.
  oriScaleX.assign(n, 1), oriScaleY.assign(n, 1), oriScaleZ.assign(n, 1);
  for (size_t i = 0; i < n; ++i) {
    const engine::Vector3 s = kids[i]->localScale();
    oriScaleX[i] = s.x, oriScaleY[i] = s.y, oriScaleZ[i] = s.z;
  }
}

void ObjectScaleEffectorDeformer::FixedUpdate() {
  // With either reference empty the step is skipped and the children stay as they are.
  if (Effector && theEffector) TransformChanger();
}

void ObjectScaleEffectorDeformer::TransformChanger() {
  child_effector::SyncSettings(*this);
  const engine::Vector3 effectorPos = Effector->transform().position();
  for (size_t i = 0; i < originalObjects.size(); ++i) {
    const float c = child_effector::Strength(*this, i, effectorPos);
    // For a start scale of 2, ScaleY 1 and strength 0.5, adding gives 2 + 0.5 = 2.5 and
    // multiplying gives 2 * 1 * 0.5 = 1. At strength 0 adding leaves the start scale, but
    // multiplying gives 0.
    newObjectPos = UseAsMultiplier
                       ? engine::Vector3(oriScaleX[i] * ScaleX * c, oriScaleY[i] * ScaleY * c, oriScaleZ[i] * ScaleZ * c)
                       : engine::Vector3(oriScaleX[i] + ScaleX * c, oriScaleY[i] + ScaleY * c, oriScaleZ[i] + ScaleZ * c);
    displacedObjects[i] = newObjectPos;
  }
  // The three functions supply the start scale, read the current one and write the new one; all
  // use local scale, matching what Start recorded.
  child_effector::EaseChildren(
      *this, effectorPos, [this](size_t i) { return engine::Vector3(oriScaleX[i], oriScaleY[i], oriScaleZ[i]); },
      [](const engine::Transform& t) { return t.localScale(); },
      [](engine::Transform& t, engine::Vector3 v) { t.SetLocalScale(v); });
}

void ObjectScaleEffectorDeformer::CollectSceneProblems(std::vector<std::string>& problems) const {
  if (Effector && !Effector->GetComponent<EffectorVal>())
    problems.push_back("ObjectScaleEffectorDeformer on " + gameObject().Path() + ": Effector " + Effector->Path() +
                       " has no EffectorVal; add one to it or point Effector at an object that has one");
}
