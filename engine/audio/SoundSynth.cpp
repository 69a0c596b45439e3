/*
 * Renders a recipe into samples: a tone sweeping between two frequencies is blended with noise,
 * then scaled by the volume and by Envelope at each sample's time. The noise generator is seeded
 * from the recipe, so the same arguments give the same samples.
 */
#include "engine/audio/SoundSynth.h"

#include <algorithm>
#include <cmath>

namespace engine {

float SoundSynth::Envelope(const SynthParams& p, float t) {
  const float duration = std::max(0.0f, p.duration);
  if (t < 0 || t >= duration) return 0.0f;
  // A short sound squeezes its release rather than overlapping the attack.
  const float release = std::min(std::max(0.0f, p.release), duration);
  const float releaseStart = duration - release;
  float level;
  // With a zero attack or decay its branch is never entered, so neither division sees a zero.
  if (t < p.attack) {
    level = t / p.attack;
  } else if (t < p.attack + p.decay) {
    level = 1.0f + (p.sustain - 1.0f) * ((t - p.attack) / p.decay);
  } else {
    level = p.sustain;
  }
  if (t >= releaseStart && release > 0) {
    // Release from wherever the level was when it began.
    const float atStart = releaseStart < p.attack ? releaseStart / std::max(p.attack, 1e-6f)
                          : releaseStart < p.attack + p.decay
                              ? 1.0f + (p.sustain - 1.0f) * ((releaseStart - p.attack) / p.decay)
                              : p.sustain;
    // With duration 1, attack and decay 0.1, sustain 0.5 and release 0.4, release starts at 0.6
    // from level 0.5; at 0.8 it is half done, giving 0.25.
    level = atStart * (1.0f - (t - releaseStart) / release);
  }
  return std::clamp(level, 0.0f, 1.0f);
}

AudioClip SoundSynth::Synthesize(const std::string& name, const SynthParams& p, int sampleRate) {
  const size_t n = static_cast<size_t>(std::lround(std::max(0.0f, p.duration) * sampleRate));
  std::vector<float> out(n);
  // The xorshift steps below would stay at 0 forever from a zero state.
  uint32_t noise = p.seed ? p.seed : 1;
  double phase = 0;
  const double f0 = std::max(1.0f, p.startFrequency), f1 = std::max(1.0f, p.endFrequency);
  for (size_t i = 0; i < n; ++i) {
    const float t = static_cast<float>(i) / sampleRate;
    const double k = n > 1 ? static_cast<double>(i) / (n - 1) : 0.0;
    // The sweep is geometric, so pitch moves evenly by ear: from 440 to 1760 Hz the midpoint is
    // 880. Both ends are at least 1, which keeps the ratio positive.
    const double freq = f0 * std::pow(f1 / f0, k);
    // Phase is accumulated so the wave stays continuous while the frequency changes. Wrapping it
    // to [0, 1) is what the waveform formulas expect.
    phase += freq / sampleRate;
    phase -= std::floor(phase);
    float tone = 0;
    switch (p.waveform) {
      case Waveform::Sine: tone = static_cast<float>(std::sin(phase * 6.283185307179586)); break;
      case Waveform::Square: tone = phase < 0.5 ? 1.0f : -1.0f; break;
      case Waveform::Triangle: tone = static_cast<float>(phase < 0.5 ? 4 * phase - 1 : 3 - 4 * phase); break;
      case Waveform::Saw: tone = static_cast<float>(2 * phase - 1); break;
      case Waveform::Noise: break;
    }
    noise ^= noise << 13;
    noise ^= noise >> 17;
    noise ^= noise << 5;
    // Scales the 32-bit state to about -1 to 1.
    const float white = static_cast<float>(noise) / 2147483648.0f - 1.0f;
    const float mix = p.waveform == Waveform::Noise ? 1.0f : std::clamp(p.noiseMix, 0.0f, 1.0f);
    out[i] = (tone * (1 - mix) + white * mix) * p.volume * Envelope(p, t);
  }
  return AudioClip(name, sampleRate, std::move(out));
}

}  // namespace engine
