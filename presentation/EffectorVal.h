#pragma once
// Sits on the object that the object deformers react to and carries the
// settings they read every step, so they can be tuned while running.
#include <vector>

#include "engine/Component.h"
#include "engine/Reflect.h"
#include "presentation/AnimationCurve.h"

class EffectorVal : public engine::Component {
 public:
  float EffectorDistance = 3;       // radius of influence, world units
  float EffectorRecoverySpeed = 10; // share of the remaining gap closed per second
  bool Inverted = false;            // deform outside the radius instead of inside
  AnimationCurve FallOffCurve;      // strength by normalised distance

  static void Reflect(engine::Fields<EffectorVal>& f);

  void Start() override;
  void CollectSceneProblems(std::vector<std::string>& problems) const override;
};
