/*
 * Exposes the effector's settings to scenes, replaces a missing curve at start and reports values
 * the deformers cannot work with.
 */
#include "presentation/EffectorVal.h"

#include "engine/FieldCodecs.h"
#include "engine/GameObject.h"

void EffectorVal::Reflect(engine::Fields<EffectorVal>& f) {
  f.Field("EffectorDistance", &EffectorVal::EffectorDistance)
      .Field("EffectorRecoverySpeed", &EffectorVal::EffectorRecoverySpeed).Range(0, FLT_MAX)
      .Field("Inverted", &EffectorVal::Inverted)
      .Field("FallOffCurve", &EffectorVal::FallOffCurve);
}

void EffectorVal::Start() {
  // No curve authored: full strength everywhere inside the radius.
  if (FallOffCurve.length() == 0) FallOffCurve = AnimationCurve::Flat({{0, 1}, {1, 1}});
}

// The radius test is written as a negation so that NaN is reported as well. An empty curve passes,
// because Start fills it in.
void EffectorVal::CollectSceneProblems(std::vector<std::string>& problems) const {
  const std::string where = "EffectorVal on " + gameObject().Path() + ": ";
  // Distances are divided by the radius.
  if (!(EffectorDistance > 0)) problems.push_back(where + "EffectorDistance must be above 0");
  if (const std::string p = FallOffCurve.Problem(); !p.empty()) problems.push_back(where + "FallOffCurve: " + p);
}
