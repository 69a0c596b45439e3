#include "digging/MovingCircleClipper.h"

#include "engine/Transform.h"
#include "framework/GameManager.h"

CROWDIG_REGISTER_COMPONENT(MovingCircleClipper);

void MovingCircleClipper::Update() {
  Framework::GameManager* game = Framework::GameManager::Instance();
  // Nobody is playing: no game manager, or between levels.
  if (!game || game->activeState == Framework::GameState::NotInGame) return;
  DestructibleTrunk* trunk = currentPlatform.get();
  // Not inside a trunk (or it was destroyed under us).
  if (!trunk) return;

  const engine::Vector3 trunkPos = trunk->transform().position();
  digOffset = 0.0f - trunkPos.z;
  const engine::Vector3 own = transform().position();
  FollowTo(engine::Vector2(own.x, own.z + digOffset), [&](const IClip& clip) { trunk->ExecuteClip(clip, clipType); });
}
