/*
 * Gives the engine a text name for each of the gameplay component types in one function. The text
 * is separate from the C++ type, so when a class is renamed its string must stay as it is for
 * existing scenes that name it.
 */
#include "gameplay/Registration.h"

#include "engine/Reflect.h"
#include "gameplay/CollectibleObject.h"
#include "gameplay/FollowerControl.h"
#include "gameplay/FollowerTrap.h"
#include "gameplay/GameFeedback.h"
#include "gameplay/HazardMover.h"
#include "gameplay/LevelProgressBar.h"
#include "gameplay/MathPortal.h"
#include "gameplay/PlayerControl.h"
#include "gameplay/SpawnPoint.h"
#include "gameplay/SteerHint.h"

namespace gameplay {

void RegisterComponents() {
  engine::RegisterComponent<CollectibleObject>("CollectibleObject");
  engine::RegisterComponent<FollowerControl>("FollowerControl");
  engine::RegisterComponent<FollowerTrap>("FollowerTrap");
  engine::RegisterComponent<GameFeedback>("GameFeedback");
  engine::RegisterComponent<HazardMover>("HazardMover");
  engine::RegisterComponent<LevelProgressBar>("LevelProgressBar");
  engine::RegisterComponent<MathPortal>("MathPortal");
  engine::RegisterComponent<PlayerControl>("PlayerControl");
  engine::RegisterComponent<SpawnPoint>("SpawnPoint");
  // SpawnRings is declared in SpawnPoint.h, so it has no include of its own.
  engine::RegisterComponent<SpawnRings>("SpawnRings");
  engine::RegisterComponent<SteerHint>("SteerHint");
}

}  // namespace gameplay
