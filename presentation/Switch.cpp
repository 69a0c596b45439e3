/*
 * Turns a button press into a timed slide. The press flips isOn at once and locks the button; the
 * coroutine then moves the slider frame by frame, swaps the handle sprite when the slide is over
 * and unlocks the button at the end of that frame. So IsOn() already gives the new state while the
 * slider is still on its way.
 */
#include "presentation/Switch.h"

#include <algorithm>

#include "engine/FieldCodecs.h"
#include "engine/GameObject.h"
#include "engine/World.h"

void Switch::Reflect(engine::Fields<Switch>& f) {
  f.Field("switchHandle", &Switch::switchHandle)
      .Field("switchOn", &Switch::switchOn)
      .Field("switchOff", &Switch::switchOff)
      .Field("isOn", &Switch::isOn);
}

void Switch::Start() {
  _button = GetComponent<engine::Button>();
  // The listener holds a Ref and tests it, so a press that comes after this component is gone does
  // nothing.
  const engine::Ref<Switch> self(this);
  if (_button) _button->AddListener([self] {
      if (self) self->OnClickSwitchButton();
    });
  if (transform().childCount() > 0) _slider = transform().GetChild(0)->gameObject().GetComponent<engine::Slider>();
}

void Switch::OnClickSwitchButton() {
  isOn = !isOn;
  // No second press while the handle is still moving.
  if (_button) _button->interactable = false;
  StartCoroutine(ActiveSwitchSlider());
}

engine::Routine Switch::ActiveSwitchSlider() {
  const float end = isOn ? 1.0f : 0.0f;
  const std::string sprite = isOn ? switchOn : switchOff;
  // The exact comparison relies on a slider range of 0 to 1, which CollectSceneProblems checks:
  // with a maximum of 0.5 the value would stop there and never equal 1. Without a slider the loop
  // is skipped and the sprite changes straight away.
  while (_slider && _slider->value != end) {
    // A smoothed frame time of 0.02 s gives a step of 0.2, so a full slide takes about five
    // frames.
    const float step = kSlideRate * engine::Time::smoothDeltaTime();
    // Clamped to the range, so the value lands exactly on the end.
    _slider->value = std::clamp(_slider->value + (isOn ? step : -step), _slider->minValue, _slider->maxValue);
    co_await engine::NextFrame();
  }
  if (switchHandle) switchHandle->sprite = sprite;
  co_await engine::WaitForEndOfFrame();
  if (_button) _button->interactable = true;
}

void Switch::CollectSceneProblems(std::vector<std::string>& problems) const {
  const std::string who = "Switch on " + gameObject().Path() + ": ";
  if (!GetComponent<engine::Button>()) problems.push_back(who + "no Button on its object; add one, the switch flips on its press");
  const engine::Slider* s = transform().childCount() > 0
                                ? transform().GetChild(0)->gameObject().GetComponent<engine::Slider>()
                                : nullptr;
  if (!s)
    problems.push_back(who + "its first child has no Slider; add a child with a Slider ranging 0 to 1");
  else if (s->minValue != 0.0f || s->maxValue != 1.0f)
    problems.push_back(who + "the slider ranges " + std::to_string(s->minValue) + " to " + std::to_string(s->maxValue) +
                       "; set minValue 0 and maxValue 1");
}
