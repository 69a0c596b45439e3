#pragma once
// Draws every Canvas of the world: views, labels, images (named sprite shapes
// or PNGs), buttons (pressed feedback, greyed when not interactable),
// sliders, scroll views (clipped), raw images and the on-screen joystick.
// Layout comes from the UI model (engine/UI.h: UIRect::WorldRect in canvas
// points, origin bottom-left, Canvas::ScaleFor / CanvasSizeFor), so what is
// drawn is exactly what HitTest taps. Headless (no context) it draws nothing.
#include <memory>

#include "engine/Math.h"

namespace engine {

class Renderer;
class World;

class UiRenderer {
 public:
  explicit UiRenderer(Renderer& renderer);
  ~UiRenderer();
  UiRenderer(const UiRenderer&) = delete;
  UiRenderer& operator=(const UiRenderer&) = delete;

  // Draws on top of whatever is in the active target. `safeAreaTopPixels`
  // keeps content away from a notch (the desktop fakes one with --safe-area):
  // widgets lay out in the canvas height minus it, origin still bottom-left;
  // pass the same value to UiLayoutFor (UiLayout.h) when turning a pointer
  // into a HitTest so taps land on what is drawn. Returns the draw calls.
  int Draw(World& world, Vector2Int screenPixels, float safeAreaTopPixels = 0);

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace engine
