#include "digging/MovingCircleClipper.h"

#include "engine/FieldCodecs.h"
#include "engine/Transform.h"

void MovingCircleClipper::Reflect(engine::Fields<MovingCircleClipper>& f) {
  ReflectShape(f);
  f.Field("currentPlatform", &MovingCircleClipper::currentPlatform);
}

void MovingCircleClipper::Update() {
  // Switched off: nobody is playing (the leader decides; digging knows no game state).
  if (!digWhile || !digWhile()) return;
  DestructibleTrunk* trunk = currentPlatform.get();
  // Not inside a trunk (or it was destroyed under us).
  if (!trunk) return;

  const engine::Vector3 trunkPos = trunk->transform().position();
  digOffset = 0.0f - trunkPos.z;
  const engine::Vector3 own = transform().position();
  FollowTo(engine::Vector2(own.x, own.z + digOffset), [&](const IClip& clip) { trunk->ExecuteClip(clip, clipType); });
}
