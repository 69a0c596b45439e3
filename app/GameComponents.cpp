#include "app/GameComponents.h"

#include "digging/Registration.h"
#include "engine/Registration.h"
#include "engine/audio/Registration.h"
#include "engine/render/Registration.h"
#include "framework/Registration.h"
#include "gameplay/Registration.h"
#include "presentation/Registration.h"

namespace app {

// The one list of what the game registers. Each library keeps its own types
// in its RegisterComponents(); the libraries are plain static archives, so
// nothing is registered unless it is reached from here.
void RegisterGameComponents() {
  engine::RegisterComponents();
  engine::render::RegisterComponents();
  engine::audio::RegisterComponents();
  Framework::RegisterComponents();
  digging::RegisterComponents();
  gameplay::RegisterComponents();
  presentation::RegisterComponents();
}

}  // namespace app
