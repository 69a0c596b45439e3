/*
 * Binds a key's time, value and two tangents to their reflected text names.
 */
#include "presentation/Keyframe.h"

#include "engine/FieldCodecs.h"

void Keyframe::Reflect(engine::Fields<Keyframe>& f) {
  f.Field("time", &Keyframe::time)
      .Field("value", &Keyframe::value)
      .Field("inTangent", &Keyframe::inTangent)
      .Field("outTangent", &Keyframe::outTangent);
}
