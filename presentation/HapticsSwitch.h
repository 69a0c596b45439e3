#pragma once
// The settings' vibration switch. It edits the stored choice of
// framework/HapticsChoice.h; until the player makes one, vibration is on only
// where the device can vibrate.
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

  static void Reflect(engine::Fields<HapticsSwitch>& f);

  void Awake() override;
  void Toggle();

 private:
  void Show();
};
