#pragma once
// What the leader publishes to the rest of the game: the sounds and effects
// read it here, and so does every follower, so none of them needs the
// leader's own code. PlayerControl implements it.
#include "engine/Component.h"
#include "engine/GameObject.h"
#include "engine/Math.h"

namespace Framework {

class LeaderState : public engine::Component {
 public:
  // Inside a trunk and cutting it.
  virtual bool IsEating() const = 0;
  // False during the cooldown that starts when the leader passes a gate.
  virtual bool isPortalReady() const = 0;

  // The leader's in-game run, which each follower repeats on every step: it
  // moves by (Steer(), 0, 1) × dt × Speed().
  virtual float Steer() const = 0;
  virtual float Speed() const = 0;
  // The formation slot at `localPos` (its x and z): the object the slots
  // hang under and the slot's place there. False when there is no such slot.
  virtual bool FindSlot(const engine::Vector3& localPos, engine::GameObject*& holder,
                        engine::Vector3& local) const = 0;
  // A follower leaves the crowd (it touched a hazard); the counter is
  // refreshed when `updateUI` is set.
  virtual void DeSpawnFollower(engine::GameObject* followerObj, bool updateUI) = 0;
};

}  // namespace Framework
