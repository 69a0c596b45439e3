#pragma once
// What the leader publishes to the rest of the game: the sounds and effects
// read it here, so they need no gameplay code. PlayerControl implements it.
#include "engine/Component.h"

namespace Framework {

class LeaderState : public engine::Component {
 public:
  // Inside a trunk and cutting it.
  virtual bool IsEating() const = 0;
  // False during the cooldown that starts when the leader passes a gate.
  virtual bool isPortalReady() const = 0;
};

}  // namespace Framework
