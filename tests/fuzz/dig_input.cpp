// The crowdig-dig input reader. Whatever it accepts is also dug when small
// enough to keep each run short, so an accepted job that still overflows a
// cast or an index in the digging code shows too.
#include <cstdint>
#include <string>

#include "tools/dig/DigInput.h"
#include "tools/dig/DigJob.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  DigInput in;
  try {
    in = ParseDigInput(std::string(reinterpret_cast<const char*>(data), size), "fuzz.json");
  } catch (const DigInputError&) {
    return 0;
  }
  if (in.resolutionX * in.resolutionY > 64 || in.cuts.size() > 8 || in.segmentCount > 32) return 0;
  TrunkGrid grid;
  RunDigJob(in, grid);
  return 0;
}
