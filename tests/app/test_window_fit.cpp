// Where the portrait window goes on desktops of different sizes.
#include <gtest/gtest.h>

#include <ostream>

#include "app/WindowFit.h"

namespace app {
// GoogleTest finds this overload through argument-dependent lookup, so it has to sit in the
// namespace of ScreenRect. A failed comparison then prints as "432x768 at 467,0".
void PrintTo(const ScreenRect& r, std::ostream* os) { *os << r.w << "x" << r.h << " at " << r.x << "," << r.y; }
}  // namespace app

namespace {

TEST(WindowFit, TheFrameFitsTheUsableAreaAtNineBySixteen) {
  struct Case {
    const char* what;
    app::ScreenRect usable;
    app::WindowBorders borders;
    app::ScreenRect want;
  };
  // Sizes go down in whole 9x16 steps: 800x600 holds 600/16 = 37 steps, giving 333x592, and the
  // spare 467x8 is halved to put it at 233,4.
  const Case cases[] = {
      {"1366x768, no window manager", {0, 0, 1366, 768}, {}, {467, 0, 432, 768}},
      {"1366x768 under a top panel, with a title bar", {0, 27, 1366, 741}, {20, 1, 5, 1}, {485, 53, 396, 704}},
      {"1920x1080 above a taskbar: full size", {0, 0, 1920, 1040}, {30, 0, 0, 0}, {690, 55, 540, 960}},
      {"800x600", {0, 0, 800, 600}, {}, {233, 4, 333, 592}},
      {"portrait 1080x1920: full size", {0, 0, 1080, 1920}, {}, {270, 480, 540, 960}},
      {"a second display to the right", {1920, 0, 1080, 1920}, {}, {2190, 480, 540, 960}},
      {"a narrow strip: the width decides", {0, 0, 300, 1000}, {}, {1, 236, 297, 528}},
      {"smaller than one step", {10, 20, 5, 5}, {}, {10, 20, 9, 16}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const app::ScreenRect r = app::FitWindow(c.usable, c.borders, 540, 960);
    EXPECT_EQ(r, c.want);
    EXPECT_EQ(r.w * 16, r.h * 9) << "the aspect is exactly 9:16";
    // An area smaller than one step still gets a 9x16 window, placed at the area's own corner, so
    // the containment checks below cannot hold for it.
    if (c.usable.w < 9 || c.usable.h < 16) continue;
    EXPECT_GE(r.x - c.borders.left, c.usable.x);
    EXPECT_GE(r.y - c.borders.top, c.usable.y) << "the title bar is on screen";
    EXPECT_LE(r.x + r.w + c.borders.right, c.usable.x + c.usable.w);
    EXPECT_LE(r.y + r.h + c.borders.bottom, c.usable.y + c.usable.h);
  }
}

}  // namespace
