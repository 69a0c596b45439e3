// The scene loader: the input is both the scene and a template file, so
// references to itself and to the game's templates are tried too. Loaded into
// a scratch world that goes with each input.
#include <cstdint>
#include <filesystem>

#include "app/GameComponents.h"
#include "engine/Log.h"
#include "engine/World.h"
#include "tests/fuzz/FuzzUtil.h"

namespace {
std::filesystem::path assets;
}

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  assets = crowdig_fuzz::ScratchDir("scene");
  std::filesystem::create_directories(assets / "scenes");
  std::filesystem::copy(std::filesystem::path(CROWDIG_ASSET_DIR) / "templates", assets / "templates",
                        std::filesystem::copy_options::recursive | std::filesystem::copy_options::overwrite_existing);
  engine::Log::SetQuiet(true);
  // The game's own types, so an input reaches their fields too.
  app::RegisterGameComponents();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  crowdig_fuzz::WriteFile(assets / "scenes/fuzz.json", data, size);
  crowdig_fuzz::WriteFile(assets / "templates/fuzz.json", data, size);
  {
    engine::World world(assets.string());
    world.SetSceneList({"scenes/fuzz.json"});
    try {
      world.LoadSceneNow(0);
    } catch (const engine::SceneLoadError&) {
    }
  }
  engine::Log::ClearCaptured();
  return 0;
}
