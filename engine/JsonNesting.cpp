/*
 * Tracks bracket depth outside strings in one pass, without checking that the text is valid JSON
 * or that brackets match in kind.
 */
#include "engine/JsonNesting.h"

#include <algorithm>

namespace engine {

JsonNesting MeasureJsonNesting(std::string_view text, int limit) {
  JsonNesting n;
  int depth = 0, line = 1;
  bool inString = false;
  for (size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (c == '\n') ++line;
    if (inString) {
      // Steps over the escaped character, so in "a\"[" the inner quote does not end the string and
      // the bracket is not counted.
      if (c == '\\') ++i;
      else if (c == '"') inString = false;
      continue;
    }
    if (c == '"') {
      inString = true;
    } else if (c == '[' || c == '{') {
      n.deepest = std::max(n.deepest, ++depth);
      if (depth > limit) {
        n.line = line;
        return n;
      }
    } else if (c == ']' || c == '}') {
      --depth;
    }
  }
  return n;
}

}  // namespace engine
