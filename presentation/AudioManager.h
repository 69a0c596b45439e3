#pragma once
// The sound switch and sound playing. Mute is the engine's global listener
// pause; the choice is kept under the game manager's saveKey + "sounds"
// (1 = muted) and applied again on every first frame. The sound button shows
// the state by picture, tint and wording, so on and off read at a glance.
#include <string>
#include <vector>

#include "engine/Component.h"
#include "engine/Coroutine.h"
#include "engine/Object.h"
#include "engine/Reflect.h"
#include "engine/UI.h"
#include "engine/audio/AudioClipField.h"
#include "engine/audio/AudioSourceComponent.h"

class AudioManager : public engine::Component {
 public:
  static constexpr float kToggleDelay = 0.15f;  // press to the new picture and stored value
  static constexpr float kMuteDelay = 0.1f;     // picture to the listener's pause

  engine::Ref<engine::UIImage> home_SoundButtonImage;  // may be absent
  std::string soundOffSprite = "panel";
  std::string soundOnSprite = "rounded";
  engine::Color soundOffColor = engine::Color::White();
  engine::Color soundOnColor = engine::Color::White();
  engine::Ref<engine::Text> home_SoundButtonLabel;  // may be absent
  std::string soundOffText = "OFF";
  std::string soundOnText = "ON";

  static void Reflect(engine::Fields<AudioManager>& f);

  // The one in the loaded scenes, remembered until it is destroyed. Null
  // outside the game scene.
  static AudioManager* Instance();

  void Start() override { ApplyStoredSetting(); }
  void CollectSceneProblems(std::vector<std::string>& problems) const override { CollectProblems(problems); }

  // True while all sound is paused.
  bool AudioPaused() const;
  // The sound button's press: flips mute after a short delay and stores it.
  void ToggleSounds();
  // Mutes (true) or unmutes (false); both stop whatever is playing. isStart
  // has no effect.
  void ToggleAudioMute(bool state, bool isStart);
  // One clip of `al`, drawn at random, as an overlapping one-shot.
  void PlayRandomisedSound(const std::vector<engine::AudioClipRef>& al, float volume, float pitch);
  void PlaySound(const engine::AudioClipRef& a, float volume, float pitch);

  // saveKey of the game manager followed by "sounds".
  std::string SoundsKey() const;
  engine::AudioSourceComponent* audioPlayer() const { return audioPlayer_.get(); }

 private:
  void ApplyStoredSetting();
  void CollectProblems(std::vector<std::string>& problems) const;
  void ShowState(bool muted);
  engine::Routine ToggleSoundBitDelayed();
  engine::Routine ToggleMuteDelayed(bool state);

  static inline engine::Ref<AudioManager> _instance;
  engine::Ref<engine::AudioSourceComponent> audioPlayer_;
};
