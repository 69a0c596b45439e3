/*
 * Keeps the engine's vibration setting, the stored preference and the on-screen widgets in step.
 * Awake applies the stored choice before Show reads the result, and Toggle changes the engine,
 * saves, then redraws.
 */
#include "presentation/HapticsSwitch.h"

#include "engine/FieldCodecs.h"
#include "engine/Haptics.h"
#include "engine/Prefs.h"
#include "framework/HapticsChoice.h"

void HapticsSwitch::Reflect(engine::Fields<HapticsSwitch>& f) {
  f.Field("label", &HapticsSwitch::label)
      .Field("indicator", &HapticsSwitch::indicator)
      .Field("onText", &HapticsSwitch::onText)
      .Field("offText", &HapticsSwitch::offText)
      .Field("onColor", &HapticsSwitch::onColor)
      .Field("offColor", &HapticsSwitch::offColor)
      .Method("Toggle", &HapticsSwitch::Toggle);
}

void HapticsSwitch::Awake() {
  Framework::ApplyStoredHapticsChoice();
  Show();
}

void HapticsSwitch::Toggle() {
  // Flips the state in force rather than the stored number, so the first press works even when
  // nothing has been stored.
  const bool on = !engine::Haptics::Enabled();
  engine::Haptics::SetChoice(on);
  engine::Prefs::SetInt(Framework::HapticsChoiceKey(), on ? 1 : 0);
  Show();
  // A buzz says it is on, where there is something to buzz.
  if (on) engine::Haptics::Vibrate(40);
}

void HapticsSwitch::Show() {
  const bool on = engine::Haptics::Enabled();
  if (label) label->SetText(on ? onText : offText);
  if (indicator) indicator->color = on ? onColor : offColor;
}
