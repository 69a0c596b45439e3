#include "gameplay/FollowerTrap.h"

#include "engine/GameObject.h"
#include "gameplay/FollowerControl.h"

void FollowerTrap::OnTriggerEnter(engine::Collider& other) {
  // The follower's collider may sit below the object that carries its control.
  FollowerControl* f = other.gameObject().GetComponentInParent<FollowerControl>();
  // The leader and anything else pass.
  if (!f) return;
  // Pooled, or already taken by another hazard this step.
  if (!f->isActive || !f->player) return;
  f->player->DeSpawnFollower(&f->gameObject(), true);
  ++taken_;
}

void FollowerTrap::CollectSceneProblems(std::vector<std::string>& problems) const {
  const engine::Collider* c = GetComponent<engine::Collider>();
  if (!c || !c->isTrigger)
    problems.push_back("FollowerTrap on " + gameObject().Path() +
                       ": needs a trigger collider (\"isTrigger\": true) on the same object, or the leader would be stopped by it");
  if (gameObject().CompareTag("Kill"))
    problems.push_back("FollowerTrap on " + gameObject().Path() + ": remove the \"Kill\" tag; a trap costs followers, it does not fail the level");
}
