/*
 * Owns the mixer, picks the device that drives it and caches synthesized clips. A new clip is
 * entered twice, under its recipe's text and under its address; the first map's shared pointer
 * keeps it alive, so the address stays a valid key in the second.
 */
#include "engine/audio/AudioService.h"

#include "engine/FieldCodecs.h"
#include "engine/audio/SoundSynth.h"

namespace engine {

AudioService& AudioService::Get() {
  static AudioService service;
  return service;
}

AudioService::AudioService() = default;

void AudioService::EnsureDevice() {
  if (!device_) device_ = AudioDevice::OpenNull(mixer_);
}

std::string AudioService::OpenOutput() {
  if (hasRealOutput()) return "audio already open";
  std::string note;
  device_.reset();
  device_ = AudioDevice::Open(mixer_, &note);
  return note;
}

void AudioService::CloseOutput() {
  // The old device must go first, because EnsureDevice acts only when there is none.
  device_.reset();
  EnsureDevice();
}

void AudioService::Update(const void* clock, long long frame, float deltaSeconds) {
  // Only the latest clock and frame are remembered: of two sources updating in the same frame, the
  // first advances the device and the second returns here.
  if (clock == lastClock_ && frame == lastFrame_) return;
  lastClock_ = clock;
  lastFrame_ = frame;
  EnsureDevice();
  device_->Update(deltaSeconds);
}

std::shared_ptr<const AudioClip> AudioService::Clip(const SynthParams& params) {
  const std::string key = ToJson(params).dump();
  auto it = clips_.find(key);
  if (it != clips_.end()) return it->second;
  auto clip = std::make_shared<const AudioClip>(SoundSynth::Synthesize("synth", params, mixer_.outputRate()));
  recipes_[clip.get()] = params;
  clips_.emplace(key, clip);
  return clip;
}

const SynthParams* AudioService::RecipeOf(const AudioClip* clip) const {
  auto it = recipes_.find(clip);
  return it == recipes_.end() ? nullptr : &it->second;
}

void AudioService::SetListenerPaused(bool paused) {
  listenerPaused_ = paused;
  ApplyPause();
}

void AudioService::SetSuspended(bool suspended) {
  suspended_ = suspended;
  ApplyPause();
}

// With both flags set, clearing one still leaves the mixer paused.
void AudioService::ApplyPause() { mixer_.SetListenerPaused(listenerPaused_ || suspended_); }

}  // namespace engine
