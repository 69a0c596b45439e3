#pragma once
// What a scene object plays sounds through: its volume and pitch apply to
// each clip it starts; one-shots overlap; Stop ends all of them.
#include <memory>

#include "engine/audio/AudioMixer.h"

namespace engine {

class AudioSource {
 public:
  explicit AudioSource(AudioMixer& mixer) : mixer_(mixer), id_(mixer.NewSourceId()) {}
  ~AudioSource() { mixer_.StopSource(id_); }
  AudioSource(const AudioSource&) = delete;
  AudioSource& operator=(const AudioSource&) = delete;

  float volume = 1.0f;
  float pitch = 1.0f;

  void PlayOneShot(std::shared_ptr<const AudioClip> clip) { mixer_.PlayOneShot(std::move(clip), volume, pitch, id_); }
  void Stop() { mixer_.StopSource(id_); }
  bool isPlaying() const { return mixer_.IsSourcePlaying(id_); }
  uint32_t id() const { return id_; }

 private:
  AudioMixer& mixer_;
  uint32_t id_;
};

}  // namespace engine
