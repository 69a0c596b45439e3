// The stored profile as the game reads it at start: whatever text is under
// "GameData" either loads or is parked under a backup key, never more.
#include <cstdint>
#include <string>

#include "engine/Log.h"
#include "engine/Paths.h"
#include "engine/Prefs.h"
#include "framework/DataManager.h"
#include "tests/fuzz/FuzzUtil.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  engine::Paths::SetDataDir(crowdig_fuzz::ScratchDir("profile").string());
  engine::Log::SetQuiet(true);
  // In memory: the store's own durability is not what is fuzzed, and a file
  // would cost a sync per input.
  return engine::Prefs::Open(":memory:") ? 0 : 1;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  engine::Prefs::SetString("GameData", text);
  Framework::DataManager::PlayerGameProfileData();
  // Each input starts from an empty store and an empty log.
  engine::Prefs::DeleteKey("GameData");
  engine::Prefs::DeleteKey("GameData.unreadable");
  engine::Log::ClearCaptured();
  return 0;
}
