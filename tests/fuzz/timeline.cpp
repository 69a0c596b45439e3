// The --input timeline reader, through the file as a run reads it, then the
// events taken as the run takes them.
#include <cstdint>
#include <stdexcept>

#include "app/InputTimeline.h"
#include "tests/fuzz/FuzzUtil.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const std::filesystem::path file = crowdig_fuzz::ScratchDir("timeline") / "input.json";
  crowdig_fuzz::WriteFile(file, data, size);
  app::InputTimeline timeline;
  try {
    timeline = app::InputTimeline::FromFile(file.string());
  } catch (const std::runtime_error&) {
    return 0;
  }
  // A few frames past the last event; repeating taps come back each time.
  const double end = timeline.lastTime();
  for (int frame = 0; frame <= 8; ++frame) timeline.TakeDue(end + frame, [](const std::string&) { return true; });
  return 0;
}
