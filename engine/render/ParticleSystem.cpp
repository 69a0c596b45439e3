/*
 * Emits, moves and retires particles held in one vector in order of birth. Simulate ages the
 * existing ones first, then walks the time step through the cycle, firing bursts and rate
 * emission. Two flags track the state: a one-shot effect drops emitting_ when its cycle ends, but
 * playing_ only when its last particle is gone. Removal keeps the order, so the newest particles
 * stay at the end, where `unaged` expects them.
 */
#include "engine/render/ParticleSystem.h"

#include <algorithm>
#include <cmath>

namespace engine {

namespace {
std::function<float()> DefaultRandom() {
  return [state = uint32_t{0x9E3779B9u}]() mutable {
    state ^= state << 13;
    state ^= state >> 17;
    state ^= state << 5;
    // 24 bits fit a float exactly, so the result cannot round up to 1.
    return static_cast<float>(state >> 8) / 16777216.0f;
  };
}
constexpr float kTwoPi = 6.28318530718f;
}  // namespace

ParticleSystem::ParticleSystem(ParticleSettings s, std::function<float()> random01)
    : settings(std::move(s)), random_(random01 ? std::move(random01) : DefaultRandom()) {}

void ParticleSystem::Play() {
  // Calling Play while already emitting keeps the clock and the carry, but fires the time 0 bursts
  // again.
  if (!playing_ || !emitting_) {
    time_ = 0;
    rateCarry_ = 0;
  }
  playing_ = emitting_ = true;
  // Bursts at time 0 fire on play, not one frame late.
  for (const ParticleBurst& b : settings.bursts) {
    if (b.time <= 0) Emit(b.count);
  }
}

void ParticleSystem::Stop(bool clear) {
  emitting_ = false;
  playing_ = false;
  if (clear) particles_.clear();
}

void ParticleSystem::EmitOne() {
  Particle p;
  Vector3 local(0), dir(0, 0, 1);
  if (settings.shape == EmitterShape::Circle) {
    // The square root spreads particles evenly over the disc: a draw of 0.25 gives half the
    // radius, which encloses a quarter of the area. The cube root below does the same for the
    // sphere's volume.
    const float a = random_() * kTwoPi, r = settings.radius * std::sqrt(random_());
    dir = Vector3(std::cos(a), std::sin(a), 0);
    local = dir * r;
  } else {
    const float z = random_() * 2 - 1, a = random_() * kTwoPi, rxy = std::sqrt(std::max(0.0f, 1 - z * z));
    dir = Vector3(rxy * std::cos(a), rxy * std::sin(a), z);
    local = dir * (settings.radius * std::cbrt(random_()));
  }
  p.position = Vector3(transform * Vector4(local, 1));
  p.velocity = Vector3(transform * Vector4(dir, 0)) * settings.startSpeed;
  p.color = settings.startColor;
  p.size = settings.startSize;
  // Keeps age / lifetime in Simulate from dividing by zero.
  p.lifetime = std::max(1e-3f, settings.startLifetime);
  particles_.push_back(p);
}

void ParticleSystem::Emit(int count) {
  // Negative when the list is already over the cap, as after EmitAt or a lowered maxParticles; the
  // loop then emits nothing.
  const int room = settings.maxParticles - static_cast<int>(particles_.size());
  for (int i = 0; i < std::min(count, room); ++i) EmitOne();
}

void ParticleSystem::EmitAt(const Matrix4& at, int count) {
  const Matrix4 own = transform;
  transform = at;
  for (int i = 0; i < count; ++i) EmitOne();
  transform = own;
}

void ParticleSystem::Simulate(float dt, size_t unaged) {
  if (dt <= 0) return;
  // Age and move first so particles born this step start at their emitter.
  const size_t aged = particles_.size() - std::min(unaged, particles_.size());
  for (size_t i = 0; i < aged; ++i) {
    Particle& p = particles_[i];
    p.age += dt;
    p.velocity.y -= settings.gravity * dt;
    p.position += p.velocity * dt;
    const float t = Clamp01(p.age / p.lifetime);
    // Alpha and size are recomputed from the current settings, so changing those reaches live
    // particles too, while red, green and blue stay as born.
    p.color.a = settings.startColor.a + (settings.endAlpha - settings.startColor.a) * t;
    p.size = settings.startSize * (1 + (settings.endSizeFactor - 1) * t);
  }
  particles_.erase(std::remove_if(particles_.begin(), particles_.end(),
                                  [](const Particle& p) { return p.age >= p.lifetime; }),
                   particles_.end());
  if (emitting_) {
    const float duration = std::max(1e-3f, settings.duration);
    float remaining = dt;
    while (remaining > 0 && emitting_) {
      // Stops at the cycle's end, so a step can span cycles: duration 1, time 0.9 and dt 0.3 run
      // as 0.1 and then 0.2.
      const float step = std::min(remaining, duration - time_);
      const float from = time_, to = time_ + step;
      for (const ParticleBurst& b : settings.bursts) {
        // Excluding `from` keeps a burst on a step boundary from firing twice.
        if (b.time > from && b.time <= to) Emit(b.count);
      }
      rateCarry_ += settings.rateOverTime * step;
      // The fraction is carried over: rate 10 and a step of 0.25 emit 2, then 3.
      const int n = static_cast<int>(rateCarry_);
      rateCarry_ -= static_cast<float>(n);
      Emit(n);
      time_ = to;
      remaining -= step;
      if (time_ >= duration) {
        if (settings.looping) {
          time_ = 0;
          for (const ParticleBurst& b : settings.bursts) {
            if (b.time <= 0) Emit(b.count);
          }
        } else {
          emitting_ = false;
        }
      }
    }
  }
  if (playing_ && !emitting_ && particles_.empty()) playing_ = false;
}

}  // namespace engine
