#pragma once
// How a canvas sits on a screen, shared by the UiRenderer and by whoever turns
// pointer positions into taps (HitTest), so both see the same rectangles.
//
// Scale matches the width (Canvas::ScaleFor). The safe area is handled by
// layout, not by shifting: the canvas keeps its bottom-left origin and its
// points map to screen pixels as p * scale, but widgets lay out in the canvas
// height minus the safe area at the top, so top-anchored widgets sit below
// the notch. A tap therefore converts as
//   const UiLayout l = UiLayoutFor(canvas, screenPixels, safeAreaTopPixels);
//   Button* b = HitTest(l.ToCanvas(pixelsBottomLeft), l.canvasSize);
#include <algorithm>

#include "engine/Math.h"
#include "engine/UI.h"

namespace engine {

struct UiLayout {
  float scale = 1;          // screen pixels per canvas point
  Vector2 canvasSize{0};    // layout size in canvas points (height without the safe area)
  Vector2 fullSize{0};      // the whole screen in canvas points
  Vector2 ToCanvas(Vector2 pixelsBottomLeft) const { return pixelsBottomLeft / scale; }
};

inline UiLayout UiLayoutFor(const Canvas& canvas, Vector2 screenPixels, float safeAreaTopPixels = 0) {
  UiLayout l;
  const Vector2 screen(std::max(1.0f, screenPixels.x), std::max(1.0f, screenPixels.y));
  l.scale = canvas.ScaleFor(screen);
  l.fullSize = screen / l.scale;
  l.canvasSize = l.fullSize;
  l.canvasSize.y = std::max(0.0f, l.fullSize.y - std::max(0.0f, safeAreaTopPixels) / l.scale);
  return l;
}

}  // namespace engine
