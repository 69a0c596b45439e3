/*
 * Moves children in world space: each physics step turns the effector's strength at a child into a
 * target position, stores it in displacedObjects and then has the shared child_effector helpers
 * ease the child. Start has to gather the children first, as the step walks that list.
 */
#include "presentation/ObjectTransformEffectorDeformer.h"

#include "engine/FieldCodecs.h"
#include "engine/Transform.h"
#include "presentation/ChildEffector.h"

void ObjectTransformEffectorDeformer::Reflect(engine::Fields<ObjectTransformEffectorDeformer>& f) {
  f.Field("TranslateX", &ObjectTransformEffectorDeformer::TranslateX)
      .Field("TranslateY", &ObjectTransformEffectorDeformer::TranslateY)
      .Field("TranslateZ", &ObjectTransformEffectorDeformer::TranslateZ)
      .Field("Effector", &ObjectTransformEffectorDeformer::Effector);
}

void ObjectTransformEffectorDeformer::Start() {
  child_effector::FindEffector(*this, "ObjectTransformEffectorDeformer");
  child_effector::GatherChildren(*this);
}

void ObjectTransformEffectorDeformer::FixedUpdate() {
  if (Effector && theEffector) TransformChanger();
}

void ObjectTransformEffectorDeformer::TransformChanger() {
  child_effector::SyncSettings(*this);
  const engine::Vector3 effectorPos = Effector->transform().position();
  for (size_t i = 0; i < originalObjects.size(); ++i) {
    const float c = child_effector::Strength(*this, i, effectorPos);
    // The target is built from the start position, not the current one, so pushes do not pile up
    // over steps. A start y of 2 with TranslateY 1 and strength 0.5 gives 2.5.
    newObjectPos =
        engine::Vector3(OriginalX[i] + TranslateX * c, OriginalY[i] + TranslateY * c, OriginalZ[i] + TranslateZ * c);
    displacedObjects[i] = newObjectPos;
  }
  // Start position, reader and writer must share one space; a local position in any of them would
  // misplace children under a moved parent.
  child_effector::EaseChildren(
      *this, effectorPos, [this](size_t i) { return child_effector::StartPosition(*this, i); },
      [](const engine::Transform& t) { return t.position(); },
      [](engine::Transform& t, engine::Vector3 v) { t.SetPosition(v); });
}

void ObjectTransformEffectorDeformer::CollectSceneProblems(std::vector<std::string>& problems) const {
  // An empty Effector is not reported; FixedUpdate then simply does nothing.
  if (Effector && !Effector->GetComponent<EffectorVal>())
    problems.push_back("ObjectTransformEffectorDeformer on " + gameObject().Path() + ": Effector " + Effector->Path() +
                       " has no EffectorVal; add one to it or point Effector at an object that has one");
}
