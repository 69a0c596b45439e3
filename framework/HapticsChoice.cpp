#include "framework/HapticsChoice.h"

#include "engine/Haptics.h"
#include "engine/Prefs.h"
#include "framework/GameManager.h"

namespace Framework {

std::string HapticsChoiceKey() {
  const GameManager* gm = GameManager::Instance();
  return (gm ? gm->saveKey : std::string("_gameKey_")) + "haptics";
}

void ApplyStoredHapticsChoice() {
  const std::string key = HapticsChoiceKey();
  // No stored choice: the default follows the device, decided when asked.
  if (engine::Prefs::HasKey(key)) engine::Haptics::SetChoice(engine::Prefs::GetInt(key) == 1);
  else engine::Haptics::SetChoice(std::nullopt);
}

}  // namespace Framework
