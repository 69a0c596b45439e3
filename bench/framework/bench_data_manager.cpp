// One full profile save and one read, as the game does them: serialize the
// whole record and commit it to the preference store.
#include <benchmark/benchmark.h>

#include <string>

#include "../FreshDataDirMain.h"
#include "engine/FieldCodecs.h"
#include "engine/Log.h"
#include "engine/Paths.h"
#include "engine/Prefs.h"
#include "framework/DataManager.h"

namespace {

Framework::PlayerGameProfile TypicalProfile() {
  Framework::PlayerGameProfile p;
  p.currentLevel = 148;
  p.bestScore = 3120;
  p.coins = 18450;
  p.currentAdCycle = 37;
  p.unlockedShopItemsType_1 = {0, 3, 1, 7, 4, 2, 9, 5};
  p.unlockedShopItemsType_2 = {0, 2, 6, 1, 3};
  p.activeShopItemType_1_Index = 7;
  p.activeShopItemType_2_Index = 3;
  p.currentLevelsCycleData = {"Random 0421", 14, {12, 3, 27, 8, 19, 1, 22, 15, 6, 30}};
  return p;
}

// The log keeps every line in memory; drop them now and then so the
// benchmark measures saving, not a growing vector.
void TrimLog(int i) {
  if (i % 4096 == 0) engine::Log::ClearCaptured();
}

void BM_SaveProfile(benchmark::State& state) {
  Framework::PlayerGameProfile p = TypicalProfile();
  int i = 0;
  for (auto _ : state) {
    p.coins += 1;  // a coin pickup
    Framework::DataManager::SetPlayerGameProfileData(p);
    TrimLog(++i);
  }
  state.SetLabel(std::to_string(engine::ToJsonText(p).size()) + " bytes");
}
BENCHMARK(BM_SaveProfile);

void BM_ReadProfile(benchmark::State& state) {
  Framework::DataManager::SetPlayerGameProfileData(TypicalProfile());
  int i = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(Framework::DataManager::PlayerGameProfileData());
    TrimLog(++i);
  }
}
BENCHMARK(BM_ReadProfile);

}  // namespace

int main(int argc, char** argv) { return RunBenchmarksInFreshDataDir(argc, argv); }
