#pragma once
// A scene object's sound player, written "AudioSource" in scene files. Its
// volume and pitch apply to each clip it starts; one-shots overlap; Stop
// ends them all, and so does hiding the object. Sound goes through the
// process's AudioService (silent but tracked where there is no device).
#include "engine/Component.h"
#include "engine/Reflect.h"
#include "engine/audio/AudioClipField.h"
#include "engine/audio/AudioSource.h"

namespace engine {

class AudioSourceComponent : public Component {
 public:
  AudioClipRef clip;
  float volume = 1.0f;
  float pitch = 1.0f;
  bool playOnAwake = false;
  static void Reflect(Fields<AudioSourceComponent>& f);

  AudioSourceComponent();

  // Plays `clip` once (nothing when there is none).
  void Play();
  // Plays `c` once over whatever is playing, at volume x volumeScale.
  void PlayOneShot(AudioClipRef c, float volumeScale = 1.0f);
  void Stop();
  bool isPlaying() const { return source_.isPlaying(); }

  void Awake() override;
  void Update() override;
  void OnDisable() override;

 private:
  AudioSource source_;
};

}  // namespace engine
