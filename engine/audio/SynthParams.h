#pragma once
// Recipe of a synthesized sound: a waveform swept between two frequencies,
// optionally mixed with noise, shaped by an ADSR envelope. The game's sounds
// are all made this way, so the repository ships no sound files.
#include <cstdint>

#include "engine/Reflect.h"

namespace engine {

enum class Waveform { Sine, Square, Triangle, Saw, Noise };
template <>
struct EnumNames<Waveform> {
  static constexpr const char* names[] = {"Sine", "Square", "Triangle", "Saw", "Noise"};
};

struct SynthParams {
  Waveform waveform = Waveform::Sine;
  float startFrequency = 440.0f;  // Hz
  float endFrequency = 440.0f;    // swept exponentially from start to end
  float duration = 0.3f;          // seconds, release included
  float volume = 0.8f;            // peak amplitude
  float attack = 0.01f;           // seconds to full level
  float decay = 0.05f;            // seconds from full to sustain level
  float sustain = 0.7f;           // level held until the release starts
  float release = 0.1f;           // seconds to silence, at the end
  float noiseMix = 0.0f;          // 0 pure tone .. 1 pure noise
  uint32_t seed = 1;              // noise is repeatable

  // Scene files write a sound as these fields (see AudioClipField.h).
  static void Reflect(Fields<SynthParams>& f);
};

}  // namespace engine
