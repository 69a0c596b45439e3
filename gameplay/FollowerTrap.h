#pragma once
// A hazard that only costs crowd: a follower that runs into its trigger
// leaves the crowd, while the leader runs through unharmed. Untagged, so the
// leader's tag checks never see it; pair it with a HazardMover to sweep.
#include "engine/Component.h"
#include "engine/Physics.h"

class FollowerTrap : public engine::Component {
 public:
  void OnTriggerEnter(engine::Collider& other) override;
  void CollectSceneProblems(std::vector<std::string>& problems) const override;

  // Followers this trap has taken since the level was loaded.
  int taken() const { return taken_; }

 private:
  int taken_ = 0;
};
