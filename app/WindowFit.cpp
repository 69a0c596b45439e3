/*
 * Sizes the window in whole steps of the wanted aspect and centres its client area in what the
 * borders leave of the usable area.
 */
#include "app/WindowFit.h"

#include <algorithm>
#include <numeric>

namespace app {

ScreenRect FitWindow(const ScreenRect& usable, const WindowBorders& borders, int wantedW, int wantedH) {
  // Sizes go in whole steps of the reduced aspect, so 9:16 stays exactly 9:16.
  const int g = std::gcd(std::max(wantedW, 1), std::max(wantedH, 1));
  const int stepW = std::max(wantedW, 1) / g, stepH = std::max(wantedH, 1) / g;
  const int availW = usable.w - borders.left - borders.right;
  const int availH = usable.h - borders.top - borders.bottom;
  // Wanted 540x960 gives g 60 and step 9x16; with 1000x700 available, min(60, 111, 43) is 43, so
  // 387x688.
  const int steps = std::max(1, std::min({g, availW / stepW, availH / stepH}));
  ScreenRect r;
  r.w = stepW * steps;
  r.h = stepH * steps;
  r.x = usable.x + borders.left + std::max(0, (availW - r.w) / 2);
  r.y = usable.y + borders.top + std::max(0, (availH - r.h) / 2);
  return r;
}

}  // namespace app
