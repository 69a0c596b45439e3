#pragma once
#include <string>

#include "engine/audio/AudioClip.h"
#include "engine/audio/SynthParams.h"

namespace engine {

class SoundSynth {
 public:
  static AudioClip Synthesize(const std::string& name, const SynthParams& params, int sampleRate = 44100);
  // Envelope level in [0, 1] at `t` seconds into the sound.
  static float Envelope(const SynthParams& params, float t);
};

}  // namespace engine
