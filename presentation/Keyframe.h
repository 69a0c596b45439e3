#pragma once
// One key of an AnimationCurve: a value at a time, with the slopes the curve
// leaves the previous key with (inTangent) and enters the next one with
// (outTangent).
#include "engine/Reflect.h"

struct Keyframe {
  float time = 0;
  float value = 0;
  float inTangent = 0;
  float outTangent = 0;

  static void Reflect(engine::Fields<Keyframe>& f);
};
