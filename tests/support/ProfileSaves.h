#pragma once
// Writes of the profile to the store since the log was last cleared: the data
// manager logs each one, so a test counts saves the way a player's disk sees them.
#include "engine/Log.h"

namespace crowdig_test {

inline int ProfileSaves() {
  int n = 0;
  for (const engine::Log::Entry& e : engine::Log::All())
    if (e.text == "Saving to pref: GameData") ++n;
  return n;
}

}  // namespace crowdig_test
