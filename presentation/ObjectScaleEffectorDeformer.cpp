#include "presentation/ObjectScaleEffectorDeformer.h"

#include <algorithm>

#include "engine/Log.h"
#include "engine/Transform.h"
#include "engine/World.h"

void ObjectScaleEffectorDeformer::Start() {
  if (!Effector) {
    engine::Log::Warning(
        "Please assign an effector to the effector Value, to create an effector go to: Mesh Deformer -> createEffector");
  } else {
    theEffector = Effector->GetComponent<EffectorVal>();
    if (!theEffector)
      engine::Log::Error("ObjectScaleEffectorDeformer on " + gameObject().Path() + ": its Effector " + Effector->Path() +
                         " has no EffectorVal; add one to it");
  }
  const auto& kids = transform().children();
  const size_t n = kids.size();
  originalObjects.assign(n, nullptr);
  displacedObjects.assign(n, engine::Vector3(0));
  originalPositions.assign(n, engine::Vector3(0));
  OriginalX.assign(n, 0), OriginalY.assign(n, 0), OriginalZ.assign(n, 0);
  oriScaleX.assign(n, 1), oriScaleY.assign(n, 1), oriScaleZ.assign(n, 1);
  for (size_t i = 0; i < n; ++i) {
    originalObjects[i] = &kids[i]->gameObject();
    const engine::Vector3 p = kids[i]->position();
    displacedObjects[i] = originalPositions[i] = p;
    OriginalX[i] = p.x, OriginalY[i] = p.y, OriginalZ[i] = p.z;
    const engine::Vector3 s = kids[i]->localScale();
    oriScaleX[i] = s.x, oriScaleY[i] = s.y, oriScaleZ[i] = s.z;
  }
}

void ObjectScaleEffectorDeformer::FixedUpdate() {
  if (Effector && theEffector) TransformChanger();
}

void ObjectScaleEffectorDeformer::TransformChanger() {
  InvertedEffector = theEffector->Inverted;
  Refinecurve = theEffector->FallOffCurve;
  EffectorDistance = theEffector->EffectorDistance;
  EffectorRecoverySpeed = theEffector->EffectorRecoverySpeed;
  const engine::Vector3 effectorPos = Effector->transform().position();
  const size_t n = originalObjects.size();

  for (size_t i = 0; i < n; ++i) {
    const float d = glm::distance(engine::Vector3(OriginalX[i], OriginalY[i], OriginalZ[i]), effectorPos);
    normalizedCurve = (d - rangeSmallest) / (EffectorDistance - rangeSmallest);
    const float c = curveValue = Refinecurve.Evaluate(normalizedCurve);
    newObjectPos = UseAsMultiplier
                       ? engine::Vector3(oriScaleX[i] * ScaleX * c, oriScaleY[i] * ScaleY * c, oriScaleZ[i] * ScaleZ * c)
                       : engine::Vector3(oriScaleX[i] + ScaleX * c, oriScaleY[i] + ScaleY * c, oriScaleZ[i] + ScaleZ * c);
    displacedObjects[i] = newObjectPos;
  }

  const float t = std::clamp(EffectorRecoverySpeed * engine::Time::fixedDeltaTime(), 0.0f, 1.0f);
  for (size_t i = 0; i < n; ++i) {
    engine::GameObject* child = movedObjects[i].get();
    if (!child) continue;  // destroyed since start
    OriginalsPos = engine::Vector3(OriginalX[i], OriginalY[i], OriginalZ[i]);
    const float d = glm::distance(OriginalsPos, effectorPos);
    originalsLerper = engine::Vector3(oriScaleX[i], oriScaleY[i], oriScaleZ[i]);
    const bool inside = d <= EffectorDistance;
    const engine::Vector3 aim = (inside != InvertedEffector) ? displacedObjects[i] : originalsLerper;
    const engine::Vector3 cur = child->transform().localScale();
    child->transform().SetLocalScale(cur + (aim - cur) * t);
  }
}

void ObjectScaleEffectorDeformer::CollectSceneProblems(std::vector<std::string>& problems) const {
  if (Effector && !Effector->GetComponent<EffectorVal>())
    problems.push_back("ObjectScaleEffectorDeformer on " + gameObject().Path() + ": Effector " + Effector->Path() +
                       " has no EffectorVal; add one to it or point Effector at an object that has one");
}
