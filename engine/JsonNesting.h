#pragma once
// How deep arrays and objects nest in a JSON text, read before parsing: the
// parser and its printer recurse, so a hostile file must be refused before
// any deep value is built, printed or walked.
#include <string_view>

namespace engine {

struct JsonNesting {
  int deepest = 0;  // the deepest level seen (limit + 1 when the limit was passed)
  int line = 0;     // the line where the limit was first passed; 0 when it never was
};

// Stops at the first level past `limit`, so a deep file costs no more than a
// shallow one.
JsonNesting MeasureJsonNesting(std::string_view text, int limit);

}  // namespace engine
