#pragma once
// A keyframed curve: cubic Hermite between neighbouring keys, held at the
// first and last key's value outside their range. Scenes write it as
// {"keys": [{"time": 0, "value": 1, "inTangent": 0, "outTangent": 0}, ...]}
// with the keys in rising time order.
#include <string>
#include <vector>

#include "engine/Reflect.h"
#include "presentation/Keyframe.h"

class AnimationCurve {
 public:
  std::vector<Keyframe> keys;

  AnimationCurve() = default;
  explicit AnimationCurve(std::vector<Keyframe> k) : keys(std::move(k)) {}
  // Keys with flat tangents, e.g. Flat({{0, 1}, {1, 1}}).
  static AnimationCurve Flat(const std::vector<std::pair<float, float>>& timeValues);

  size_t length() const { return keys.size(); }
  // 0 for a curve without keys.
  float Evaluate(float time) const;
  // Empty when fine, else what is wrong with the keys (for scene checks).
  std::string Problem() const;

  static void Reflect(engine::Fields<AnimationCurve>& f);
};
