#pragma once
// Rescales the direct children of its object while the effector is near
// their start positions (or, inverted, while it is away), easing each child
// toward its deformed or its start scale every physics step.
#include <vector>

#include "engine/Component.h"
#include "engine/GameObject.h"
#include "engine/Math.h"
#include "engine/Object.h"
#include "engine/Reflect.h"
#include "presentation/AnimationCurve.h"
#include "presentation/EffectorVal.h"

class ObjectScaleEffectorDeformer : public engine::Component {
 public:
  float ScaleX = 0;
  float ScaleY = 1;
  float ScaleZ = 0;
  engine::Ref<engine::GameObject> Effector;  // needs an EffectorVal
  bool UseAsMultiplier = false;              // multiply the start scale instead of adding to it

  static void Reflect(engine::Fields<ObjectScaleEffectorDeformer>& f);

  // Taken on the first frame, read-only for everyone else.
  std::vector<engine::Ref<engine::GameObject>> originalObjects;
  std::vector<engine::Ref<engine::GameObject>>& movedObjects = originalObjects;
  std::vector<engine::Vector3> displacedObjects;
  std::vector<engine::Vector3> originalPositions;
  engine::Vector3 newObjectPos{0};
  float EffectorDistance = 3;
  float EffectorRecoverySpeed = 10;
  std::vector<float> OriginalY, OriginalX, OriginalZ;
  std::vector<float> oriScaleX, oriScaleY, oriScaleZ;
  engine::Vector3 originalsLerper{0};
  engine::Vector3 OriginalsPos{0};
  bool InvertedEffector = false;
  engine::Ref<EffectorVal> theEffector;
  float normalizedCurve = 0;
  float curveValue = 1;
  AnimationCurve Refinecurve;
  float rangeSmallest = 0;

  void Start() override;
  void FixedUpdate() override;
  void CollectSceneProblems(std::vector<std::string>& problems) const override;

 private:
  void TransformChanger();
};
