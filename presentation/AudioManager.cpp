/*
 * Switches all game sound on and off and plays one-shots through a single audio source. A press
 * runs through two chained coroutines: ToggleSounds waits, then ToggleAudioMute changes the button
 * and stops the sources, and after a second wait the listener's pause follows. The pause state of
 * the listener, not the stored value, decides which way a press flips. Start has to run before
 * anything can be played, as it looks up the source.
 */
#include "presentation/AudioManager.h"

#include "engine/FieldCodecs.h"
#include "engine/Prefs.h"
#include "engine/Random.h"
#include "engine/World.h"
#include "engine/audio/AudioService.h"
#include "framework/GameManager.h"

void AudioManager::Reflect(engine::Fields<AudioManager>& f) {
  f.Field("home_SoundButtonImage", &AudioManager::home_SoundButtonImage)
      .Field("soundOffSprite", &AudioManager::soundOffSprite)
      .Field("soundOnSprite", &AudioManager::soundOnSprite)
      .Field("soundOffColor", &AudioManager::soundOffColor)
      .Field("soundOnColor", &AudioManager::soundOnColor)
      .Field("home_SoundButtonLabel", &AudioManager::home_SoundButtonLabel)
      .Field("soundOffText", &AudioManager::soundOffText)
      .Field("soundOnText", &AudioManager::soundOnText)
      .Method("ToggleSounds", &AudioManager::ToggleSounds);
}

// While the reference is empty each call searches the scenes again, so a manager that loads later
// is still found.
AudioManager* AudioManager::Instance() {
  if (!_instance) _instance = engine::FindObjectOfType<AudioManager>();
  return _instance.get();
}

namespace {
constexpr const char* kSoundsSuffix = "sounds";
constexpr const char* kDefaultSaveKey = "_gameKey_";

void StopEveryPlayingSource() {
  for (engine::AudioSourceComponent* s : engine::world().FindObjectsOfType<engine::AudioSourceComponent>())
    if (s->enabled()) s->Stop();
}
}  // namespace

// Without a game manager the key is "_gameKey_sounds", so a setting stored then is not seen once a
// manager with another saveKey exists.
std::string AudioManager::SoundsKey() const {
  const Framework::GameManager* gm = Framework::GameManager::Instance();
  return (gm ? gm->saveKey : std::string(kDefaultSaveKey)) + kSoundsSuffix;
}

bool AudioManager::AudioPaused() const { return engine::AudioService::Get().listenerPaused(); }

// The source is looked up before the first-run return, because the play methods need it on that
// path too.
void AudioManager::ApplyStoredSetting() {
  audioPlayer_ = GetComponentInChildren<engine::AudioSourceComponent>(true);
  const std::string key = SoundsKey();
  // First run: sound on, recorded so the next start reads the same.
  if (!engine::Prefs::HasKey(key)) {
    engine::Prefs::SetInt(key, 0);
    return;
  }
  // Only a stored 1 mutes. A stored 0 takes the unmute path, which also stops whatever is playing
  // at that moment and lifts the pause 0.1 s later.
  ToggleAudioMute(engine::Prefs::GetInt(key) == 1, false);
}

void AudioManager::ShowState(bool muted) {
  if (home_SoundButtonImage) {
    home_SoundButtonImage->sprite = muted ? soundOffSprite : soundOnSprite;
    home_SoundButtonImage->color = muted ? soundOffColor : soundOnColor;
  }
  if (home_SoundButtonLabel) home_SoundButtonLabel->SetText(muted ? soundOffText : soundOnText);
}

// `state` true means mute. Button and sources change at once, while AudioPaused keeps giving the
// old answer until the coroutine has waited kMuteDelay.
void AudioManager::ToggleAudioMute(bool state, bool /*isStart*/) {
  if (state) {
    ShowState(true);
    StopEveryPlayingSource();
  } else {
    StopEveryPlayingSource();
    ShowState(false);
  }
  StartCoroutine(ToggleMuteDelayed(state));
}

// The state is a by-value parameter, so it is kept in the coroutine across the wait.
engine::Routine AudioManager::ToggleMuteDelayed(bool state) {
  co_await engine::WaitForSeconds(kMuteDelay);
  engine::AudioService::Get().SetListenerPaused(state);
}

void AudioManager::ToggleSounds() { StartCoroutine(ToggleSoundBitDelayed()); }

// A press at 0 s changes the picture and the stored value at 0.15 s and the listener at 0.25 s. A
// second press at 0.2 s therefore still reads the old pause state and asks for the same result as
// the first, not the opposite.
engine::Routine AudioManager::ToggleSoundBitDelayed() {
  int stored = 0;
  // Read before the wait: two quick presses both flip the same old state.
  const bool wasPaused = AudioPaused();
  co_await engine::WaitForSeconds(kToggleDelay);
  if (wasPaused) {
    ToggleAudioMute(false, false);
  } else {
    ToggleAudioMute(true, false);
    stored = 1;
  }
  // Written after the wait, so leaving the scene before that keeps the earlier choice.
  engine::Prefs::SetInt(SoundsKey(), stored);
}

void AudioManager::PlayRandomisedSound(const std::vector<engine::AudioClipRef>& al, float volume, float pitch) {
  if (al.empty()) return;
  engine::AudioSourceComponent* player = audioPlayer_.get();
  // The scene gives the manager no source to play on.
  if (!player) return;
  // Volume and pitch are set on the one shared source and stay there, so each play call sets both
  // anew.
  player->volume = volume;
  player->pitch = pitch;
  const int index = engine::Random::Range(0, static_cast<int>(al.size()));
  player->PlayOneShot(al[static_cast<size_t>(index)]);
}

void AudioManager::PlaySound(const engine::AudioClipRef& a, float volume, float pitch) {
  if (!a) return;
  engine::AudioSourceComponent* player = audioPlayer_.get();
  if (!player) return;
  player->volume = volume;
  player->pitch = pitch;
  player->PlayOneShot(a);
}

// Uses the same lookup as ApplyStoredSetting, so a scene that passes here gives the manager its
// source at start. Picture and wording are checked only when their widget is set, as ShowState
// skips a missing one.
void AudioManager::CollectProblems(std::vector<std::string>& problems) const {
  if (!GetComponentInChildren<engine::AudioSourceComponent>(true))
    problems.push_back("AudioManager on " + gameObject().Path() +
                       ": no AudioSource on its object or below; add one, the manager plays its sounds through it");
  if (home_SoundButtonImage && (soundOnSprite.empty() || soundOffSprite.empty()))
    problems.push_back("AudioManager on " + gameObject().Path() +
                       ": soundOnSprite and soundOffSprite must both name a sprite when home_SoundButtonImage is set");
  if (home_SoundButtonLabel && (soundOnText.empty() || soundOffText.empty() || soundOnText == soundOffText))
    problems.push_back("AudioManager on " + gameObject().Path() +
                       ": soundOnText and soundOffText must be two different, non-empty texts when home_SoundButtonLabel "
                       "is set, or the label cannot tell on from off");
}
