#pragma once
// The settings' vibration switch. The choice is stored beside the sound
// switch's (same preference store, same key prefix); until the player makes
// one, vibration is on only where the device can vibrate.
#include <string>

#include "engine/Component.h"
#include "engine/Object.h"
#include "engine/Reflect.h"
#include "engine/UI.h"

class HapticsSwitch : public engine::Component {
 public:
  engine::Ref<engine::Text> label;       // may be empty
  engine::Ref<engine::UIImage> indicator;  // may be empty
  std::string onText = "VIBRATION ON";
  std::string offText = "VIBRATION OFF";
  engine::Color onColor{0.49f, 1.0f, 0.62f, 1.0f};
  engine::Color offColor{1.0f, 0.45f, 0.45f, 1.0f};

  static void Reflect(engine::Fields<HapticsSwitch>& f) {
    f.Field("label", &HapticsSwitch::label)
        .Field("indicator", &HapticsSwitch::indicator)
        .Field("onText", &HapticsSwitch::onText)
        .Field("offText", &HapticsSwitch::offText)
        .Field("onColor", &HapticsSwitch::onColor)
        .Field("offColor", &HapticsSwitch::offColor)
        .Method("Toggle", &HapticsSwitch::Toggle);
  }

  // The preference under which the choice is kept.
  static std::string Key();
  // Hands the stored choice (or none yet) to the engine's switch.
  static void ApplyStored();

  void Awake() override;
  void Toggle();

 private:
  void Show();
};
