#pragma once
// The scene's sounds, each written in the scene as a synthesis recipe so the
// repository ships no sound files. One per scene, found through Instance().
#include <vector>

#include "engine/Component.h"
#include "engine/Object.h"
#include "engine/Reflect.h"
#include "engine/audio/AudioClipField.h"

class SoundBank : public engine::Component {
 public:
  static inline engine::Ref<SoundBank> _instance;
  engine::AudioClipRef winLevelSound;
  engine::AudioClipRef loseLevelSound;
  // The game's other cues, played by GameSounds and the menu buttons.
  engine::AudioClipRef tapSound;
  engine::AudioClipRef coinSound;
  engine::AudioClipRef gateSound;
  engine::AudioClipRef digSound;  // repeated while the leader eats

  static void Reflect(engine::Fields<SoundBank>& f);

  // The registered bank, found again once the one it remembers is gone.
  static SoundBank* Instance();

  // For scene buttons: the tap click through the audio manager.
  void PlayTapSound();
  // Plays `clip` through the game's audio manager, if there is one.
  static void Play(const engine::AudioClipRef& clip, float volume = 1.0f, float pitch = 1.0f);
};
