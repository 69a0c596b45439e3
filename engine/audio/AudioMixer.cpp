/*
 * Keeps a list of playing voices and steps each through its clip at its own speed. Mix and Advance
 * share Run, so a voice runs out with or without sound being produced. Run drops finished voices,
 * which is why the playing queries need only look for an entry in the list. The mutex is not
 * recursive, so no method may call another locking one while holding it.
 */
#include "engine/audio/AudioMixer.h"

#include <algorithm>
#include <cmath>

namespace engine {

uint64_t AudioMixer::PlayOneShot(std::shared_ptr<const AudioClip> clip, float volume, float pitch, uint32_t source) {
  // Returns 0 when nothing starts; real ids begin at 1. Run relies on no voice having an empty
  // clip, since its size() - 1 would wrap around.
  if (!clip || clip->sampleCount() == 0 || pitch <= 0) return 0;
  std::lock_guard<std::mutex> lock(mutex_);
  // A 22050 Hz clip at pitch 2 on a 44100 Hz output moves 2 * 22050 / 44100 = 1 sample per frame.
  // This must be worked out before the clip is moved into the voice.
  const double step = static_cast<double>(pitch) * clip->sampleRate() / rate_;
  voices_.push_back({++lastVoice_, source, std::move(clip), 0.0, step, std::max(0.0f, volume)});
  return lastVoice_;
}

void AudioMixer::StopSource(uint32_t source) {
  std::lock_guard<std::mutex> lock(mutex_);
  voices_.erase(std::remove_if(voices_.begin(), voices_.end(), [&](const Voice& v) { return v.source == source; }),
                voices_.end());
}

void AudioMixer::StopAll() {
  std::lock_guard<std::mutex> lock(mutex_);
  voices_.clear();
}

bool AudioMixer::IsSourcePlaying(uint32_t source) const {
  std::lock_guard<std::mutex> lock(mutex_);
  return std::any_of(voices_.begin(), voices_.end(), [&](const Voice& v) { return v.source == source; });
}

bool AudioMixer::IsVoicePlaying(uint64_t voice) const {
  std::lock_guard<std::mutex> lock(mutex_);
  return std::any_of(voices_.begin(), voices_.end(), [&](const Voice& v) { return v.id == voice; });
}

int AudioMixer::activeVoiceCount() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return static_cast<int>(voices_.size());
}

void AudioMixer::SetListenerPaused(bool paused) {
  std::lock_guard<std::mutex> lock(mutex_);
  paused_ = paused;
}

bool AudioMixer::listenerPaused() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return paused_;
}

void AudioMixer::Mix(float* out, int frames) {
  std::fill(out, out + std::max(0, frames), 0.0f);
  Run(out, frames);
}

void AudioMixer::Advance(int frames) { Run(nullptr, frames); }

void AudioMixer::Run(float* out, int frames) {
  std::lock_guard<std::mutex> lock(mutex_);
  // Positions stay put while paused; Mix has already filled the buffer with silence.
  if (paused_ || frames <= 0) return;
  for (Voice& v : voices_) {
    const std::vector<float>& s = v.clip->samples();
    const double end = static_cast<double>(s.size() - 1);
    if (out) {
      const float gain = v.volume * masterVolume;
      for (int i = 0; i < frames && v.position <= end; ++i) {
        const size_t k = static_cast<size_t>(v.position);
        const float f = static_cast<float>(v.position - static_cast<double>(k));
        // Interpolates linearly: position 2.25 gives s[2] plus a quarter of the step to s[3]. The
        // last sample has no successor, but f is 0 there.
        const float next = k + 1 < s.size() ? s[k + 1] : 0.0f;
        out[i] += (s[k] + (next - s[k]) * f) * gain;
        v.position += v.step;
      }
    } else {
      // This may land far past the end; the erase below removes the voice either way.
      v.position += v.step * frames;
    }
  }
  voices_.erase(std::remove_if(voices_.begin(), voices_.end(),
                               [](const Voice& v) { return v.position > static_cast<double>(v.clip->sampleCount() - 1); }),
                voices_.end());
  if (out) {
    // Clamped only after all voices are summed: two at 0.8 add up to 1.6 and come out as 1.
    for (int i = 0; i < frames; ++i) out[i] = std::clamp(out[i], -1.0f, 1.0f);
  }
}

}  // namespace engine
