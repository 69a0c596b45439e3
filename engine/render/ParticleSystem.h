#pragma once
// Simulation of one particle effect in plain code: headless, and exactly
// repeatable with an injected random source. Particles live in world space
// (emitted through `transform`), so moving the emitter leaves a trail.
#include <cstdint>
#include <functional>
#include <vector>

#include "engine/render/ParticleSettings.h"

namespace engine {

struct Particle {
  Vector3 position{0};
  Vector3 velocity{0};
  Color color;
  float size = 0;
  float age = 0;
  float lifetime = 1;
};

class ParticleSystem {
 public:
  // `random01` returns numbers in [0, 1); the default is a fixed-seed generator.
  explicit ParticleSystem(ParticleSettings settings = {}, std::function<float()> random01 = {});

  ParticleSettings settings;
  Matrix4 transform{1.0f};  // emitter to world

  void Play();
  // Stops emitting; `clear` also removes the live particles.
  void Stop(bool clear = false);
  // From Play until Stop, or until a one-shot cycle ended and its particles died.
  bool IsPlaying() const { return playing_; }
  bool IsEmitting() const { return emitting_; }
  // Advances by `dt` seconds: emits, moves, ages and retires particles. The
  // last `unaged` particles are left as born: they came after this step's
  // moment (a burst fired later in the same frame).
  void Simulate(float dt, size_t unaged = 0);
  // Emits `count` particles now (capped by maxParticles).
  void Emit(int count);
  // Exactly `count` through `at` (emitter to world) instead of `transform`;
  // the caller keeps its own cap (a pool holds many bursts' worth).
  void EmitAt(const Matrix4& at, int count);

  const std::vector<Particle>& particles() const { return particles_; }
  size_t particleCount() const { return particles_.size(); }
  float time() const { return time_; }

 private:
  void EmitOne();
  std::function<float()> random_;
  std::vector<Particle> particles_;
  bool playing_ = false, emitting_ = false;
  float time_ = 0;
  float rateCarry_ = 0;
};

}  // namespace engine
