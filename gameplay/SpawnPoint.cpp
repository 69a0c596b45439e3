#include "gameplay/SpawnPoint.h"

#include "engine/GameObject.h"

void SpawnPoint::CollectSceneProblems(std::vector<std::string>& problems) const {
  // A slot authored off height 0 reads as taken and would never be used.
  if (transform().localPosition().y != 0.0f)
    problems.push_back("SpawnPoint on " + gameObject().Path() + ": local y is " +
                       std::to_string(transform().localPosition().y) +
                       " but marks occupancy; place the slot at local y 0");
}
