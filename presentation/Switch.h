#pragma once
// An on/off control: a button whose slider (on the first child) slides to one
// end while the handle picture changes. It changes nothing but itself; what
// else a press does is wired to the same button in the scene.
#include <string>
#include <vector>

#include "engine/Component.h"
#include "engine/Coroutine.h"
#include "engine/Object.h"
#include "engine/Reflect.h"
#include "engine/UI.h"

class Switch : public engine::Component {
 public:
  static constexpr float kSlideRate = 10.0f;  // slider range per second: a full slide in about 0.1 s

  static void Reflect(engine::Fields<Switch>& f);

  void Start() override;
  void CollectSceneProblems(std::vector<std::string>& problems) const override;

  bool IsOn() const { return isOn; }
  engine::Slider* slider() const { return _slider.get(); }

 private:
  void OnClickSwitchButton();
  engine::Routine ActiveSwitchSlider();

  engine::Ref<engine::UIImage> switchHandle;
  std::string switchOn = "circle";
  std::string switchOff = "circle";
  bool isOn = false;
  engine::Ref<engine::Button> _button;
  engine::Ref<engine::Slider> _slider;
};
