#pragma once
#include "engine/Component.h"
#include "engine/Reflect.h"

namespace engine {
class Renderer;
}

// Scene marker with no behaviour of its own. Also the one place where the
// digging code finds the renderer it paints face masks with: the one the app
// lent the world (World::Lend), once it has one.
class DigRender : public engine::Component {
 public:
  enum class BlendType { Add = 0, Sub = 1 };

  static void Reflect(engine::Fields<DigRender>&) {}

  // Null (nothing lent, as in headless runs) skips mask painting; the
  // geometry still cuts.
  static engine::Renderer* renderer();
};
