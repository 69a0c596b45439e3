#pragma once
// Plays clips as overlapping one-shots, each with its own volume and pitch,
// grouped by the source that started them. The global listener pause holds
// every voice where it is and outputs silence. The device thread calls Mix;
// the game thread calls the rest, so a mutex guards the voices.
#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

#include "engine/audio/AudioClip.h"

namespace engine {

class AudioMixer {
 public:
  explicit AudioMixer(int outputRate = 44100) : rate_(outputRate) {}

  // Starts `clip` on `source` (0 = no source); returns a voice id.
  uint64_t PlayOneShot(std::shared_ptr<const AudioClip> clip, float volume, float pitch, uint32_t source = 0);
  void StopSource(uint32_t source);
  void StopAll();
  bool IsSourcePlaying(uint32_t source) const;
  bool IsVoicePlaying(uint64_t voice) const;
  int activeVoiceCount() const;

  void SetListenerPaused(bool paused);
  bool listenerPaused() const;
  float masterVolume = 1.0f;

  // Mixes `frames` mono samples into `out` (overwritten) and advances voices.
  void Mix(float* out, int frames);
  // Advances voices without producing sound (the null device).
  void Advance(int frames);
  int outputRate() const { return rate_; }
  uint32_t NewSourceId() { return ++lastSource_; }

 private:
  struct Voice {
    uint64_t id;
    uint32_t source;
    std::shared_ptr<const AudioClip> clip;
    double position;  // in clip samples
    double step;      // clip samples per output sample
    float volume;
  };
  void Run(float* out, int frames);

  int rate_;
  mutable std::mutex mutex_;
  std::vector<Voice> voices_;
  bool paused_ = false;
  uint64_t lastVoice_ = 0;
  uint32_t lastSource_ = 0;
};

}  // namespace engine
