#pragma once
// The sound output that drives a mixer: an SDL audio device, or a null
// device when none exists (headless, CI) that advances the mixer with game
// time so "is playing" still answers as it would with sound.
#include <memory>
#include <string>

#include "engine/audio/AudioMixer.h"

namespace engine {

class AudioDevice {
 public:
  ~AudioDevice();
  AudioDevice(const AudioDevice&) = delete;
  AudioDevice& operator=(const AudioDevice&) = delete;

  // The default output, else a null device (never null); *note says why.
  static std::unique_ptr<AudioDevice> Open(AudioMixer& mixer, std::string* note = nullptr);
  static std::unique_ptr<AudioDevice> OpenNull(AudioMixer& mixer);

  bool isNull() const { return device_ == 0; }
  // Call once per frame; only the null device needs it.
  void Update(float deltaSeconds);

 private:
  explicit AudioDevice(AudioMixer& mixer) : mixer_(mixer) {}
  static void Callback(void* self, unsigned char* stream, int bytes);

  AudioMixer& mixer_;
  unsigned int device_ = 0;
  double pendingFrames_ = 0;
};

}  // namespace engine
