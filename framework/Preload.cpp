/*
 * Waits one second in a coroutine, then has the current world load scene 1.
 */
#include "framework/Preload.h"

#include "engine/World.h"

namespace Framework {

void Preload::Start() { StartCoroutine(LoadGameScene()); }

engine::Routine Preload::LoadGameScene() {
  co_await engine::WaitForSeconds(1.0f);
  engine::World::Current().LoadScene(kGameSceneIndex);
}

}  // namespace Framework
