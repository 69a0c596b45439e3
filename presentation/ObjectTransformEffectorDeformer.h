#pragma once
// Pushes the direct children of its object away from their start world
// positions while the effector is near them (or, inverted, while it is
// away), easing each child toward its pushed or its start position every
// physics step. Works in world space, so the children keep their place even
// when the parent moves.
#include <vector>

#include "engine/Component.h"
#include "engine/GameObject.h"
#include "engine/Math.h"
#include "engine/Object.h"
#include "engine/Reflect.h"
#include "presentation/AnimationCurve.h"
#include "presentation/EffectorVal.h"

class ObjectTransformEffectorDeformer : public engine::Component {
 public:
  float TranslateX = 0;
  float TranslateY = 1;
  float TranslateZ = 0;

  // Taken on the first frame, read-only for everyone else.
  std::vector<engine::Ref<engine::GameObject>> originalObjects;
  std::vector<engine::Ref<engine::GameObject>>& movedObjects = originalObjects;
  std::vector<engine::Vector3> displacedObjects;
  std::vector<engine::Vector3> originalPositions;
  engine::Vector3 newObjectPos{0};

  engine::Ref<engine::GameObject> Effector;  // needs an EffectorVal

  float EffectorDistance = 3;
  float EffectorRecoverySpeed = 10;
  bool InvertedEffector = false;
  std::vector<float> OriginalY, OriginalX, OriginalZ;
  engine::Vector3 originalsLerper{0};
  engine::Vector3 OriginalsPos{0};
  AnimationCurve Refinecurve;
  float rangeSmallest = 0;
  float normalizedCurve = 0;
  float curveValue = 1;
  engine::Ref<EffectorVal> theEffector;

  static void Reflect(engine::Fields<ObjectTransformEffectorDeformer>& f);

  void Start() override;
  void FixedUpdate() override;
  void CollectSceneProblems(std::vector<std::string>& problems) const override;

 private:
  void TransformChanger();
};
