/*
 * Evaluates keyframed curves and checks their keys. Evaluate relies on rising key times without
 * testing them, so a component that holds a curve reports what Problem returns in its own scene
 * check.
 */
#include "presentation/AnimationCurve.h"

#include <cmath>

#include "engine/FieldCodecs.h"

void AnimationCurve::Reflect(engine::Fields<AnimationCurve>& f) { f.Field("keys", &AnimationCurve::keys); }

AnimationCurve AnimationCurve::Flat(const std::vector<std::pair<float, float>>& timeValues) {
  AnimationCurve c;
  for (const auto& [t, v] : timeValues) c.keys.push_back(Keyframe{t, v, 0, 0});
  return c;
}

float AnimationCurve::Evaluate(float time) const {
  if (keys.empty()) return 0;
  if (time <= keys.front().time) return keys.front().value;
  if (time >= keys.back().time) return keys.back().value;
  // Ends on the first key from 1 on that is not before `time`, capped at the last, so keys[i - 1]
  // exists.
  size_t i = 1;
  while (i < keys.size() - 1 && keys[i].time < time) ++i;
  const Keyframe& a = keys[i - 1];
  const Keyframe& b = keys[i];
  const float dt = b.time - a.time;
  if (dt <= 0) return b.value;
  const float s = (time - a.time) / dt;
  const float s2 = s * s;
  const float s3 = s2 * s;
  // Tangents are value per unit of time, hence the factor dt below. Halfway, at s = 0.5, the
  // weights are 0.5, 0.125, 0.5 and -0.125.
  const float h00 = 2 * s3 - 3 * s2 + 1;
  const float h10 = s3 - 2 * s2 + s;
  const float h01 = -2 * s3 + 3 * s2;
  const float h11 = s3 - s2;
  return h00 * a.value + h10 * dt * a.outTangent + h01 * b.value + h11 * dt * b.inTangent;
}

std::string AnimationCurve::Problem() const {
  for (size_t i = 0; i < keys.size(); ++i) {
    const Keyframe& k = keys[i];
    if (!std::isfinite(k.time) || !std::isfinite(k.value) || !std::isfinite(k.inTangent) ||
        !std::isfinite(k.outTangent))
      return "key " + std::to_string(i) + " holds a value that is not a finite number";
    // Equal times pass; such a pair makes the curve jump.
    if (i > 0 && k.time < keys[i - 1].time)
      return "key " + std::to_string(i) + " comes before key " + std::to_string(i - 1) +
             "; list the keys in rising time order";
  }
  return "";
}
