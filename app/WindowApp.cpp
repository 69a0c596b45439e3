#include "app/WindowApp.h"

#include <cstdio>

#include "app/Runner.h"

namespace app {

int RunWindow(const Options& o) {
  // Until the window renderer lands the game plays its demo headless.
  std::fprintf(stderr, "crowdig: no window renderer in this build; running the headless demo\n");
  Options h = o;
  h.mode = Options::Mode::Headless;
  h.demo = h.inputFile.empty();
  InputTimeline input = h.demo ? InputTimeline::Demo() : InputTimeline::FromFile(h.inputFile);
  std::printf("%s\n", Runner::Run(h.run, std::move(input)).dump(2).c_str());
  return 0;
}

int RunScreenshot(const Options&) {
  std::fprintf(stderr, "crowdig: --screenshot needs the renderer, which this build does not have\n");
  return 2;
}

}  // namespace app
