/*
 * Connects the reflected fields of a scene object to a ParticleSystem. The fields and the object's
 * matrix are copied into the system before each play, burst and update, so an edit takes effect at
 * the next of these. An emitter either runs its own cycle through Play and Update, or serves as a
 * pool from InstantiateBurstPool that EmitBurstAt fills and Update merely ages. The frame stamp
 * and count kept by EmitBurstAt tell Update which particles are too new to move.
 */
#include "engine/render/ParticleEmitter.h"

#include <algorithm>
#include <stdexcept>

#include "engine/FieldCodecs.h"
#include "engine/Random.h"
#include "engine/Template.h"
#include "engine/World.h"

namespace engine {

void ParticleEmitter::Reflect(Fields<ParticleEmitter>& f) {
  f.Field("duration", &ParticleEmitter::duration)
      .Field("looping", &ParticleEmitter::looping)
      .Field("lifetime", &ParticleEmitter::lifetime)
      .Field("startSpeed", &ParticleEmitter::startSpeed)
      .Field("startSize", &ParticleEmitter::startSize)
      .Field("startColor", &ParticleEmitter::startColor)
      .Field("endAlpha", &ParticleEmitter::endAlpha)
      .Field("endSizeFactor", &ParticleEmitter::endSizeFactor)
      .Field("gravity", &ParticleEmitter::gravity)
      .Field("shape", &ParticleEmitter::shape)
      .Field("radius", &ParticleEmitter::radius)
      .Field("rate", &ParticleEmitter::rate)
      .Field("bursts", &ParticleEmitter::bursts)
      .Field("maxParticles", &ParticleEmitter::maxParticles)
      .Field("playOnAwake", &ParticleEmitter::playOnAwake)
      .Field("destroyWhenDone", &ParticleEmitter::destroyWhenDone)
      .Method("Play", &ParticleEmitter::Play)
      .Method("Stop", &ParticleEmitter::Stop);
}

void Codec<ParticleBurst>::Read(const Json& j, ParticleBurst& b, ReadContext& ctx) {
  if (!j.is_object()) detail::Expected("a burst {\"time\": seconds, \"count\": particles}", j);
  // A missing key leaves the value already in b, so {"count": 5} read into a fresh burst keeps
  // time 0.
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
  // Lets Update tell a finished effect from one that never started. Without it, destroyWhenDone
  // would remove an emitter with playOnAwake off at its first update.
  played_ = true;
}

void ParticleEmitter::Stop() { system_.Stop(false); }

void ParticleEmitter::StopAndClear() { system_.Stop(true); }

void ParticleEmitter::EmitBurstAt(const Vector3& position, const Quaternion& rotation) {
  ApplySettings();
  // Where a root copy placed there would stand, with the template's scale.
  const Matrix4 at =
      glm::scale(glm::translate(Matrix4(1), position) * glm::mat4_cast(glm::normalize(rotation)), transform().localScale());
  // The cap is each copy's; the pool holds as many bursts as are alive.
  const size_t before = system_.particleCount();
  int room = maxParticles;
  for (const ParticleBurst& b : bursts) {
    if (b.time > 0 || room <= 0) continue;
    // The room starts at the full cap on each call and shrinks from burst to burst: with
    // maxParticles 50, bursts of 30 and 40 emit 30 and then 20.
    const int n = std::min(b.count, room);
    system_.EmitAt(at, n);
    room -= n;
  }
  const long long frame = Time::frameCount();
  // Bursts of the same frame add up, and the first one of a new frame starts the count again.
  // EmitAt appends, so the count describes the tail of the particle list, which is how Simulate
  // reads it.
  if (burstFrame_ != frame) burstCount_ = 0;
  burstFrame_ = frame;
  burstCount_ += system_.particleCount() - before;
}

ParticleEmitter* ParticleEmitter::InstantiateBurstPool(const TemplateRef& templ) {
  // Built under a hidden holder so the copy does not wake, play and fire a
  // burst of its own before it is told what it is.
  if (!templ) throw std::invalid_argument("a burst pool needs an effect template (\"@templates/...\")");
  GameObject* holder = world().CreateObject(templ->name() + " pool");
  holder->SetActive(false);
  GameObject* go = nullptr;
  try {
    go = world().Instantiate(templ, &holder->transform());
  } catch (...) {
    // A failed copy must not leave its hidden holder behind in the scene.
    Destroy(holder);
    throw;
  }
  ParticleEmitter* fx = go->GetComponent<ParticleEmitter>();
  if (!fx) {
    Destroy(holder);
    throw std::invalid_argument("effect template " + templ->file() +
                                " has no ParticleEmitter on its root; add one to burst it");
  }
  fx->playOnAwake = false;
  fx->destroyWhenDone = false;
  holder->SetActive(true);
  return fx;
}

void ParticleEmitter::Update() {
  ApplySettings();
  // A copy made this frame first moves next frame; its pooled burst does too.
  const size_t unaged = burstFrame_ == Time::frameCount() ? burstCount_ : 0;
  // A burst fired before this Update in the same frame is held back once. One fired after it
  // carries an older stamp by the next Update and ages normally from there.
  system_.Simulate(Time::deltaTime(), unaged);
  if (destroyWhenDone && played_ && !system_.IsPlaying() && !destroyRequested_) {
    destroyRequested_ = true;
    Destroy(&gameObject());
  }
}

}  // namespace engine
