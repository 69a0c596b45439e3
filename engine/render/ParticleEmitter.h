#pragma once
// A particle effect on a scene object. Simulation runs in Update on game
// time with the engine's random generator, so headless runs and seeded tests
// see exactly what a window shows. Fields may change while it plays (the dig
// effect takes each trunk's colour and widens with the crowd).
#include <vector>

#include "engine/Component.h"
#include "engine/Reflect.h"
#include "engine/render/ParticleSystem.h"

namespace engine {

template <>
struct EnumNames<EmitterShape> {
  static constexpr const char* names[] = {"Circle", "Sphere"};
};

// Bursts are written {"time": s, "count": n} in scene files.
template <>
struct Codec<ParticleBurst> {
  static void Read(const Json& j, ParticleBurst& b, ReadContext& ctx);
  static Json Write(const ParticleBurst& b, WriteContext& ctx);
};

class ParticleEmitter : public Component {
 public:
  float duration = 1.0f;
  bool looping = true;
  float lifetime = 1.0f;
  float startSpeed = 2.0f;
  float startSize = 0.2f;
  Color startColor = Color::White();
  float endAlpha = 0.0f;
  float endSizeFactor = 1.0f;
  float gravity = 0.0f;
  EmitterShape shape = EmitterShape::Circle;
  float radius = 0.5f;
  float rate = 10.0f;  // particles per second
  std::vector<ParticleBurst> bursts;
  int maxParticles = 1000;
  bool playOnAwake = true;
  // A one-shot copy (a splash, a puff) removes its object once it is done.
  bool destroyWhenDone = false;
  static void Reflect(Fields<ParticleEmitter>& f);

  ParticleEmitter();

  void Play();
  // Stops emitting; live particles fade out on their own.
  void Stop();
  void StopAndClear();
  // Fires what a fresh copy of this effect fires on play (its bursts at time
  // 0, each copy within its own maxParticles) at a world placement, into this
  // one emitter: a crowd of short effects shares one object and one
  // simulation. Rate emission and later bursts stay with a copy that plays
  // its own cycle.
  void EmitBurstAt(const Vector3& position, const Quaternion& rotation);
  // A copy of `templ` kept for EmitBurstAt: it never plays or destroys
  // itself, and is a scene object like the copies it replaces, so a scene
  // load removes it. Throws when the template has no ParticleEmitter.
  static ParticleEmitter* InstantiateBurstPool(const TemplateRef& templ);
  bool IsPlaying() const { return system_.IsPlaying(); }
  const ParticleSystem& system() const { return system_; }

  void Awake() override;
  void Update() override;

 private:
  void ApplySettings();
  ParticleSystem system_;
  bool played_ = false;
  bool destroyRequested_ = false;
  // Particles burst in frame `burstFrame_`: the newest `burstCount_`.
  long long burstFrame_ = -1;
  size_t burstCount_ = 0;
};

}  // namespace engine
