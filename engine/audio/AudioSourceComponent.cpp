/*
 * Connects a scene object's fields to an AudioSource on the shared mixer. Volume and pitch are
 * copied into the source at each play and from there into the new voice, so changing the fields
 * later does not alter sounds already started. Update passes frame time on to the service, which
 * lets voices run out on a null device.
 */
#include "engine/audio/AudioSourceComponent.h"

#include "engine/FieldCodecs.h"
#include "engine/World.h"
#include "engine/audio/AudioService.h"

namespace engine {

void AudioSourceComponent::Reflect(Fields<AudioSourceComponent>& f) {
  f.Field("clip", &AudioSourceComponent::clip)
      .Field("volume", &AudioSourceComponent::volume)
      .Field("pitch", &AudioSourceComponent::pitch)
      .Field("playOnAwake", &AudioSourceComponent::playOnAwake)
      .Method("Play", &AudioSourceComponent::Play)
      .Method("Stop", &AudioSourceComponent::Stop);
}

AudioSourceComponent::AudioSourceComponent() : source_(AudioService::Get().mixer()) {}

void AudioSourceComponent::Awake() {
  if (playOnAwake) Play();
}

void AudioSourceComponent::Play() { PlayOneShot(clip); }

void AudioSourceComponent::PlayOneShot(AudioClipRef c, float volumeScale) {
  if (!c) return;
  source_.volume = volume * volumeScale;
  source_.pitch = pitch;
  source_.PlayOneShot(std::move(c));
}

void AudioSourceComponent::Stop() { source_.Stop(); }

void AudioSourceComponent::Update() {
  World& w = World::Current();
  // The world's address serves as the clock, so equal frame numbers in two worlds are not taken
  // for the same frame.
  AudioService::Get().Update(&w, w.frameCount(), w.unscaledFrameTime());
}

void AudioSourceComponent::OnDisable() { Stop(); }

}  // namespace engine
