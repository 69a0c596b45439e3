#pragma once
// The process's one sound output: a mixer, the device that drains it (opened
// once; a null device until the app asks for a real one, so headless runs and
// tests stay silent yet still track what plays) and the synthesized clips,
// made once per recipe. The listener pause is the game's mute; the app's
// suspend (sent to the background) stacks on top so resuming never unmutes.
#include <map>
#include <memory>
#include <string>

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioDevice.h"
#include "engine/audio/AudioMixer.h"
#include "engine/audio/SynthParams.h"

namespace engine {

class AudioService {
 public:
  static AudioService& Get();

  // Opens the default output if no real one is open; returns a note saying
  // what was opened (or why sound stays silent).
  std::string OpenOutput();
  // Back to the null device (app exit, tests).
  void CloseOutput();
  bool hasRealOutput() const { return device_ && !device_->isNull(); }

  AudioMixer& mixer() { return mixer_; }
  // Advances the null device by one frame's time; repeated calls for the same
  // frame of the same clock count once, so every source may call it.
  void Update(const void* clock, long long frame, float deltaSeconds);

  // The clip of a recipe, synthesized on first use.
  std::shared_ptr<const AudioClip> Clip(const SynthParams& params);
  // The recipe a clip was made from, or null for clips made elsewhere.
  const SynthParams* RecipeOf(const AudioClip* clip) const;

  void SetListenerPaused(bool paused);
  bool listenerPaused() const { return listenerPaused_; }
  void SetSuspended(bool suspended);
  bool suspended() const { return suspended_; }

 private:
  AudioService();
  void ApplyPause();
  void EnsureDevice();

  AudioMixer mixer_;
  std::unique_ptr<AudioDevice> device_;  // after the mixer: closed before it
  std::map<std::string, std::shared_ptr<const AudioClip>> clips_;
  std::map<const AudioClip*, SynthParams> recipes_;
  const void* lastClock_ = nullptr;
  long long lastFrame_ = -1;
  bool listenerPaused_ = false, suspended_ = false;
};

}  // namespace engine
