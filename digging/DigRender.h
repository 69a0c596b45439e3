#pragma once
#include "engine/Component.h"
#include "engine/Reflect.h"

namespace engine {
class Renderer;
}

// Scene marker with no behaviour of its own. Also the one place where the
// digging code finds the renderer it paints face masks with: there is no
// global renderer, so the app hands its own over once it has one.
class DigRender : public engine::Component {
 public:
  enum class BlendType { Add = 0, Sub = 1 };

  static void Reflect(engine::Fields<DigRender>&) {}

  // Null (the default, and in headless runs) skips mask painting; the
  // geometry still cuts. Not owned: clear it before the renderer goes.
  static void SetRenderer(engine::Renderer* renderer) { renderer_ = renderer; }
  static engine::Renderer* renderer() { return renderer_; }

 private:
  static inline engine::Renderer* renderer_ = nullptr;
};
