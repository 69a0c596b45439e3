#include "engine/render/ParticleEmitter.h"

#include "engine/Random.h"
#include "engine/World.h"

namespace engine {

void Codec<ParticleBurst>::Read(const Json& j, ParticleBurst& b, ReadContext& ctx) {
  if (!j.is_object()) detail::Expected("a burst {\"time\": seconds, \"count\": particles}", j);
  if (auto it = j.find("time"); it != j.end()) Codec<float>::Read(*it, b.time, ctx);
  if (auto it = j.find("count"); it != j.end()) Codec<int>::Read(*it, b.count, ctx);
  if (b.count < 0) throw FieldError("a burst's \"count\" must not be negative");
}

Json Codec<ParticleBurst>::Write(const ParticleBurst& b, WriteContext&) {
  return Json{{"time", b.time}, {"count", b.count}};
}

namespace {
// [0, 1) from the engine's generator, so a seeded run repeats its effects.
float EngineRandom01() { return static_cast<float>(Random::Generator()() >> 8) / static_cast<float>(1u << 24); }
}  // namespace

ParticleEmitter::ParticleEmitter() : system_(ParticleSettings{}, EngineRandom01) {}

void ParticleEmitter::ApplySettings() {
  ParticleSettings& s = system_.settings;
  s.duration = duration;
  s.looping = looping;
  s.startLifetime = lifetime;
  s.startSpeed = startSpeed;
  s.startSize = startSize;
  s.startColor = startColor;
  s.endAlpha = endAlpha;
  s.endSizeFactor = endSizeFactor;
  s.gravity = gravity;
  s.shape = shape;
  s.radius = radius;
  s.rateOverTime = rate;
  s.bursts = bursts;
  s.maxParticles = maxParticles;
  system_.transform = transform().localToWorldMatrix();
}

void ParticleEmitter::Awake() {
  if (playOnAwake) Play();
}

void ParticleEmitter::Play() {
  ApplySettings();
  system_.Play();
  played_ = true;
}

void ParticleEmitter::Stop() { system_.Stop(false); }

void ParticleEmitter::StopAndClear() { system_.Stop(true); }

void ParticleEmitter::Update() {
  ApplySettings();
  system_.Simulate(Time::deltaTime());
  if (destroyWhenDone && played_ && !system_.IsPlaying() && !destroyRequested_) {
    destroyRequested_ = true;
    Destroy(&gameObject());
  }
}

}  // namespace engine
