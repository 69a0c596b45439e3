#pragma once
#include <functional>

#include "digging/CircleClipperBase.h"
#include "digging/DestructibleTrunk.h"
#include "engine/Object.h"

// Dig tool carried by the leader: while its switch is on and the leader is in
// a trunk, cuts that trunk along the leader's path.
class MovingCircleClipper : public CircleClipperBase {
 public:
  // Set and cleared by the leader as it enters and leaves a trunk.
  engine::Ref<DestructibleTrunk> currentPlatform;
  float digOffset = 0.0f;
  // The switch, asked every frame: the leader sets it to "a game is on", so
  // the tool cuts with the game state of that moment. Unset: it never cuts.
  std::function<bool()> digWhile;

  static void Reflect(engine::Fields<MovingCircleClipper>& f);

  // Follow step: the touch plane here is (world x, world z - trunk z).
  void Update() override;
};
