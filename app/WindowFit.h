#pragma once
// Where the game's portrait window goes on a desktop: as large as asked, but
// never past the usable part of the display (panels and docks excluded).

namespace app {

struct ScreenRect {
  int x = 0, y = 0, w = 0, h = 0;
  bool operator==(const ScreenRect&) const = default;
};
// What the window manager adds around the window: title bar and borders.
struct WindowBorders {
  int top = 0, left = 0, bottom = 0, right = 0;
};

// The window's client area in screen coordinates: the largest size of the
// wanted aspect, no larger than wantedW x wantedH, whose frame fits inside
// `usable`, centred there. A usable area too small for one step of the aspect
// gets that smallest step, at the usable area's top left.
ScreenRect FitWindow(const ScreenRect& usable, const WindowBorders& borders, int wantedW, int wantedH);

}  // namespace app
