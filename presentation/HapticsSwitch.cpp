#include "presentation/HapticsSwitch.h"

#include "engine/Haptics.h"
#include "engine/Prefs.h"
#include "framework/GameManager.h"

CROWDIG_REGISTER_COMPONENT(HapticsSwitch);

std::string HapticsSwitch::Key() {
  const Framework::GameManager* gm = Framework::GameManager::Instance();
  return (gm ? gm->saveKey : std::string("_gameKey_")) + "haptics";
}

void HapticsSwitch::ApplyStored() {
  const std::string key = Key();
  // No stored choice: the default follows the device, decided when asked.
  if (engine::Prefs::HasKey(key)) engine::Haptics::SetChoice(engine::Prefs::GetInt(key) == 1);
  else engine::Haptics::SetChoice(std::nullopt);
}

void HapticsSwitch::Awake() {
  ApplyStored();
  Show();
}

void HapticsSwitch::Toggle() {
  const bool on = !engine::Haptics::Enabled();
  engine::Haptics::SetChoice(on);
  engine::Prefs::SetInt(Key(), on ? 1 : 0);
  Show();
  // A buzz says it is on, where there is something to buzz.
  if (on) engine::Haptics::Vibrate(40);
}

void HapticsSwitch::Show() {
  const bool on = engine::Haptics::Enabled();
  if (label) label->SetText(on ? onText : offText);
  if (indicator) indicator->color = on ? onColor : offColor;
}
