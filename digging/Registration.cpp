/*
 * Registers six digging components, each under a string equal to its class name. Scenes refer to a
 * component by that string, so renaming a class while keeping the string leaves existing scenes
 * readable.
 */
#include "digging/Registration.h"

#include "digging/AwakeCircleClipper.h"
#include "digging/DestructibleTrunk.h"
#include "digging/DestructibleTrunkFaceRenderer.h"
#include "digging/DigRender.h"
#include "digging/MovingCircleClipper.h"
#include "digging/RuntimeCircleClipper.h"
#include "engine/Reflect.h"

namespace digging {

void RegisterComponents() {
  engine::RegisterComponent<AwakeCircleClipper>("AwakeCircleClipper");
  engine::RegisterComponent<DestructibleTrunk>("DestructibleTrunk");
  engine::RegisterComponent<DestructibleTrunkFaceRenderer>("DestructibleTrunkFaceRenderer");
  engine::RegisterComponent<DigRender>("DigRender");
  engine::RegisterComponent<MovingCircleClipper>("MovingCircleClipper");
  engine::RegisterComponent<RuntimeCircleClipper>("RuntimeCircleClipper");
}

}  // namespace digging
